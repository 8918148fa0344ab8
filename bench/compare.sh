#!/usr/bin/env bash
# Times docsift as users run it, writing into `| cat`, against the floor (bench/io_floor: it
# opens each file, reads it to its end in docsift's blocks and closes it, and writes as many
# bytes as docsift's manual, copied from what it read, in docsift's blocks, into a pipe grown
# as docsift grows it: what no program doing docsift's job can beat), and against cat, wc -l
# and the sed, mawk and perl one-liners people use instead. Runs are paired (bench/
# paired_runs): each round runs every command once, in turn, and a command's ratio is the
# median over the rounds of its time over the floor's in the same round, so that a machine
# that slows or speeds up moves both sides alike. Peak memory comes from GNU time.
#
#   bench/compare.sh [size]        size of each large corpus, default 256M
#
# Cases: the first 4000 headers of this machine's /usr/include, each given a section in
# front, and the same headers with every comment that begins a line made a section (as a
# library that documents everything writes them), each named in one run; a tree of C-like
# sources in one file, a third of it in sections; one section that is a single line of the
# whole size; a one-line source, where start-up is all there is; about 3000 generated headers
# of 8 KiB. "docsift, portable" is the build that every processor without vector code here
# runs (DOCSIFT_PORTABLE_SCAN), measured on this one.
#
# Environment: ROUNDS (paired rounds, default 41); SKIP_SLOW=1 to leave the one-liners out;
# BEFORE=<a docsift program> to time another build beside this one, in the same rounds.
# Needs mawk, perl and GNU time (/usr/bin/time).
set -euo pipefail
cd "$(dirname "$0")/.."

size=${1:-256M}
rounds=${ROUNDS:-41}
build=$PWD/build/bench
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

cmake --preset bench >/dev/null
cmake --build --preset bench >/dev/null
portable_build=$PWD/build/bench-portable
cmake --preset bench -B "$portable_build" -DDOCSIFT_PORTABLE_SCAN=ON >/dev/null
cmake --build "$portable_build" --target docsift >/dev/null
# shellcheck source=bench/corpora.sh
source bench/corpora.sh

# The words of each tool's command over FILES, one a line: same markers, marker lines
# dropped, same indent.
command_for() {
  local files=$2
  case $1 in
    floor) printf '%s\n' "$build/bench/io_floor" "$("$build/docsift" $files | wc -c)" "$(cat $files | wc -c)" $files ;;
    docsift) printf '%s\n' "$build/docsift" $files ;;
    before) printf '%s\n' "$BEFORE" $files ;;
    portable) printf '%s\n' "$portable_build/docsift" $files ;;
    cat) printf '%s\n' cat $files ;;
    wc) printf '%s\n' wc -l $files ;;
    sed) printf '%s\n' sed -n '/^\/\*man-start\*/,/^\*\*man-end/{/^\/\*man-start\*/d;/^\*\*man-end/d;s/^/     /;p}' $files ;;
    mawk) printf '%s\n' mawk '/^\*\*man-end/{f=0} f{print "     " $0} /^\/\*man-start\*/{f=1}' $files ;;
    perl) printf '%s\n' perl -ne 'if (/^\*\*man-end/) {$f=0} elsif ($f) {print "     $_"} elsif (/^\/\*man-start\*/) {$f=1}' $files ;;
  esac
}

# One table row for each tool: median, paired ratio to the floor, user and system time,
# peak RSS, from a series of ROUNDS rounds of TOOLS on FILES, run in the current folder.
series() {
  local case_name=$1 files=$2 runs=$3
  shift 3
  local args=() tool words
  for tool in floor "$@"; do
    [ ${#args[@]} -eq 0 ] || args+=(--)
    mapfile -t words < <(command_for "$tool" "$files")
    args+=("$tool" "${words[@]}")
  done
  "$build/bench/paired_runs" "$runs" "${args[@]}" | while IFS=, read -r tool median ratio user system; do
    mapfile -t words < <(command_for "$tool" "$files")
    /usr/bin/time -f %M -o "$work/rss" "${words[@]}" | cat >/dev/null
    local name=$tool
    case $tool in
      floor) name="io floor" ;; wc) name="wc -l" ;; portable) name="docsift, portable" ;;
      before) name="docsift, before" ;;
    esac
    awk -v c="$case_name" -v t="$name" -v m="$median" -v r="$ratio" -v u="$user" -v s="$system" \
      -v rss="$(cat "$work/rss")" \
      'BEGIN { printf "| %s | %s | %.4f | %.3f | %.4f | %.4f | %.1f |\n", c, t, m, r, u, s, rss / 1024 }'
  done
}

tools=(docsift)
[ -z "${BEFORE:-}" ] || tools+=(before)
tools+=(portable cat wc)
slow=()
[ "${SKIP_SLOW:-0}" = 1 ] || slow=(sed mawk perl)
echo "docsift into | cat, paired against the floor, $rounds rounds; $size corpora; $(date -u +%F), $(nproc) cores" >&2
# The manuals' checksums, to show that a faster docsift still writes the same bytes.
for file in "$sources" "$long_line"; do
  echo "sha256 of docsift's output on $(basename "$file"): $("$build/docsift" "$file" | sha256sum | cut -d' ' -f1)"
  echo "  and of the portable build's: $("$portable_build/docsift" "$file" | sha256sum | cut -d' ' -f1)"
done
echo
echo "| case | tool | median (s) | × io floor | user (s) | system (s) | peak RSS (MiB) |"
echo "|---|---|---|---|---|---|---|"
(cd "$system_headers" && series "$system_header_count system headers, a section each" \
  "$system_header_files" "$rounds" "${tools[@]}" "${slow[@]}")
(cd "$system_comments" && series "the same, every comment a section" "$system_header_files" \
  "$rounds" "${tools[@]}" "${slow[@]}")
(cd "$(dirname "$sources")" && series sources "$(basename "$sources")" "$rounds" "${tools[@]}" "${slow[@]}")
# The one-liners hold the whole line in memory, and mawk takes minutes there.
(cd "$(dirname "$long_line")" && series long-line "$(basename "$long_line")" "$rounds" "${tools[@]}")
(cd "$(dirname "$one_line")" && series one-line "$(basename "$one_line")" $((rounds * 10)) "${tools[@]}")
(cd "$headers" && series "$header_count generated headers" "$header_files" "$rounds" "${tools[@]}")

echo
echo "docsift's peak RSS by input size (MiB):"
for flat_size in 1M 1G; do
  flat=$work/flat-$flat_size.c
  "$build/bench/make_corpus" "$flat_size" >"$flat"
  /usr/bin/time -f %M -o "$work/rss" "$build/docsift" "$flat" | cat >/dev/null
  awk -v s="$flat_size" -v k="$(cat "$work/rss")" 'BEGIN { printf "  %s: %.1f\n", s, k / 1024 }'
  rm -f "$flat"
done
