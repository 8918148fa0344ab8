#!/usr/bin/env bash
# Times docsift against cat, against wc -l (read every byte once and look at it), against
# io_floor (docsift's reads and writes with no scanning: what it cannot beat) and against the
# sed, mawk and perl one-liners people use instead, all writing into a pipe, on generated
# corpora; reports peak resident memory too. "docsift, portable" is the build that every
# processor without vector code here runs (DOCSIFT_PORTABLE_SCAN), measured on this one.
#
#   bench/compare.sh [size]        size of each large corpus, default 256M
#
# Cases: a tree of C-like sources in one file; one section that is a single line of the
# whole size; a one-line source, where start-up is all there is; about 3000 generated
# headers of 8 KiB named in one run; and the first 4000 headers of /usr/include, each
# given a section in front, named in one run. Times are medians from one hyperfine series
# for each case, so that the ratios compare runs made side by side.
#
# Environment: RUNS (timed runs per command, default 10), SKIP_SLOW=1 to leave the
# one-liners out on the long-line corpus (mawk alone takes minutes there).
# Needs hyperfine, mawk, perl and GNU time (/usr/bin/time).
set -euo pipefail
cd "$(dirname "$0")/.."

size=${1:-256M}
runs=${RUNS:-10}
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

# Each tool as a command over FILES: same markers, marker lines dropped, same indent.
command_for() {
  local files=$2
  case $1 in
    cat) echo "cat $files" ;;
    wc) echo "wc -l $files" ;;
    floor) echo "$build/bench/io_floor $("$build/docsift" $files | wc -c) $(cat $files | wc -c) $files" ;;
    docsift) echo "$build/docsift $files" ;;
    portable) echo "$portable_build/docsift $files" ;;
    sed) echo "sed -n '/^\\/\\*man-start\\*/,/^\\*\\*man-end/{/^\\/\\*man-start\\*/d;/^\\*\\*man-end/d;s/^/     /;p}' $files" ;;
    mawk) echo "mawk '/^\\*\\*man-end/{f=0} f{print \"     \" \$0} /^\\/\\*man-start\\*/{f=1}' $files" ;;
    perl) echo "perl -ne 'if (/^\\*\\*man-end/) {\$f=0} elsif (\$f) {print \"     \$_\"} elsif (/^\\/\\*man-start\\*/) {\$f=1}' $files" ;;
  esac
}

# Peak resident memory in KiB of one run, writing into a pipe.
peak_kib() {
  /usr/bin/time -f %M -o "$work/rss" sh -c "exec $1" | cat >/dev/null
  cat "$work/rss"
}

# The median wall time in seconds of each tool named, from one hyperfine series:
# lines of "tool,median".
time_series() {
  local files=$1 runs=$2 warmup=$3
  shift 3
  local args=()
  for tool in "$@"; do args+=(-n "$tool" "$(command_for "$tool" "$files")"); done
  hyperfine -N --output=pipe --warmup "$warmup" --runs "$runs" --export-csv "$work/times.csv" \
    "${args[@]}" >&2
  # command,mean,stddev,median,user,system,min,max
  tail -n +2 "$work/times.csv" | cut -d, -f1,4
}

# One table row per tool: median, ratios to cat, to wc -l and to the io floor, peak RSS.
report() {
  local case_name=$1 files=$2 times=$3
  local cat_median wc_median floor_median
  cat_median=$(grep '^cat,' "$times" | cut -d, -f2)
  wc_median=$(grep '^wc,' "$times" | cut -d, -f2)
  floor_median=$(grep '^floor,' "$times" | cut -d, -f2)
  while IFS=, read -r tool median; do
    local name=$tool
    [ "$tool" = wc ] && name="wc -l"
    [ "$tool" = floor ] && name="io floor"
    [ "$tool" = portable ] && name="docsift, portable"
    awk -v c="$case_name" -v t="$name" -v m="$median" -v cat="$cat_median" -v wc="$wc_median" \
      -v floor="$floor_median" -v rss="$(peak_kib "$(command_for "$tool" "$files")")" \
      'BEGIN { printf "| %s | %s | %.4f | %.2f | %.2f | %.2f | %.1f |\n", c, t, m, m / cat, m / wc, m / floor, rss / 1024 }'
  done <"$times"
}

echo "docsift against its peers, $size corpora, writing into a pipe; $(date -u +%F), $(nproc) cores" >&2
# The manuals' checksums, to show that a faster docsift still writes the same bytes.
for file in "$sources" "$long_line"; do
  echo "sha256 of docsift's output on $(basename "$file"): $("$build/docsift" "$file" | sha256sum | cut -d' ' -f1)"
  echo "  and of the portable build's: $("$portable_build/docsift" "$file" | sha256sum | cut -d' ' -f1)"
done

time_series "$sources" "$runs" 2 cat wc floor docsift portable sed mawk perl >"$work/sources.csv"
time_series "$long_line" "$runs" 2 cat wc floor docsift portable >"$work/long.csv"
if [ "${SKIP_SLOW:-0}" != 1 ]; then
  # The one-liners hold the whole line in memory and some take minutes: one run each.
  time_series "$long_line" 1 0 sed mawk perl >>"$work/long.csv"
fi
time_series "$one_line" $((runs * 50)) 50 cat wc floor docsift portable >"$work/one-line.csv"
(cd "$headers" && time_series "$header_files" $((runs * 5)) 5 cat wc floor docsift portable) \
  >"$work/headers.csv"
(cd "$system_headers" && time_series "$system_header_files" $((runs * 5)) 5 cat wc floor docsift \
  portable) >"$work/system-headers.csv"

echo
echo "| case | tool | median (s) | × cat | × wc -l | × io floor | peak RSS (MiB) |"
echo "|---|---|---|---|---|---|---|"
report sources "$sources" "$work/sources.csv"
report long-line "$long_line" "$work/long.csv"
report one-line "$one_line" "$work/one-line.csv"
(cd "$headers" && report "$header_count headers" "$header_files" "$work/headers.csv")
(cd "$system_headers" &&
  report "$system_header_count system headers" "$system_header_files" "$work/system-headers.csv")

echo
echo "docsift's peak RSS by input size (MiB):"
for flat_size in 1M 1G; do
  flat=$work/flat-$flat_size.c
  "$build/bench/make_corpus" "$flat_size" >"$flat"
  awk -v s="$flat_size" -v k="$(peak_kib "$build/docsift $flat")" 'BEGIN { printf "  %s: %.1f\n", s, k / 1024 }'
  rm -f "$flat"
done
