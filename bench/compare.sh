#!/usr/bin/env bash
# Times docsift against cat and the sed, mawk and perl one-liners people use instead, all
# writing into a pipe, on generated corpora; reports peak resident memory too.
#
#   bench/compare.sh [size]        size of each corpus, default 256M
#
# Environment: RUNS (timed runs per command, default 10), SKIP_SLOW=1 to leave the
# one-liners out on the long-line corpus (mawk alone takes minutes there).
# Needs hyperfine, mawk, perl and GNU time (/usr/bin/time).
set -euo pipefail
cd "$(dirname "$0")/.."

size=${1:-256M}
runs=${RUNS:-10}
build=build/bench
corpora=$build/corpus
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

cmake --preset bench >/dev/null
cmake --build --preset bench >/dev/null
mkdir -p "$corpora"
sources=$corpora/sources-$size.c
long_line=$corpora/long-line-$size.c
[ -s "$sources" ] || "$build/bench/make_corpus" "$size" >"$sources"
[ -s "$long_line" ] || "$build/bench/make_corpus" --long-line "$size" >"$long_line"

# Each tool as a command over the file FILE: same markers, marker lines dropped, same indent.
tools=(cat docsift sed mawk perl)
command_for() {
  local file=$2
  case $1 in
    cat) echo "cat $file" ;;
    docsift) echo "$build/docsift $file" ;;
    sed) echo "sed -n '/^\\/\\*man-start\\*/,/^\\*\\*man-end/{/^\\/\\*man-start\\*/d;/^\\*\\*man-end/d;s/^/     /;p}' $file" ;;
    mawk) echo "mawk '/^\\*\\*man-end/{f=0} f{print \"     \" \$0} /^\\/\\*man-start\\*/{f=1}' $file" ;;
    perl) echo "perl -ne 'if (/^\\*\\*man-end/) {\$f=0} elsif (\$f) {print \"     \$_\"} elsif (/^\\/\\*man-start\\*/) {\$f=1}' $file" ;;
  esac
}

# Peak resident memory in KiB of one run, writing into a pipe.
peak_kib() {
  /usr/bin/time -f %M -o "$work/rss" sh -c "exec $1" | cat >/dev/null
  cat "$work/rss"
}

# Mean wall time in seconds of each tool named, from one hyperfine series.
time_series() {
  local file=$1 runs=$2
  shift 2
  local args=()
  for tool in "$@"; do args+=(-n "$tool" "$(command_for "$tool" "$file")"); done
  hyperfine -N --output=pipe --warmup 1 --runs "$runs" --export-csv "$work/times.csv" \
    "${args[@]}" >&2
  # command,mean,stddev,median,user,system,min,max
  tail -n +2 "$work/times.csv" | cut -d, -f1,2,3
}

report() {
  local corpus=$1 file=$2 times=$3
  local cat_mean docsift_mean
  cat_mean=$(grep '^cat,' "$times" | cut -d, -f2)
  docsift_mean=$(grep '^docsift,' "$times" | cut -d, -f2)
  while IFS=, read -r tool mean sd; do
    awk -v c="$corpus" -v t="$tool" -v m="$mean" -v s="$sd" -v cat="$cat_mean" \
      -v d="$docsift_mean" -v rss="$(peak_kib "$(command_for "$tool" "$file")")" \
      'BEGIN { printf "| %s | %s | %.3f ± %.3f | %.2f | %.2f | %.1f |\n", c, t, m, s, m / cat, m / d, rss / 1024 }'
  done <"$times"
}

echo "docsift against its peers, $size corpora, writing into a pipe; $(date -u +%F), $(nproc) cores" >&2
# The manuals' checksums, to show that a faster docsift still writes the same bytes.
for file in "$sources" "$long_line"; do
  echo "sha256 of docsift's output on $(basename "$file"): $("$build/docsift" "$file" | sha256sum | cut -d' ' -f1)"
done

time_series "$sources" "$runs" "${tools[@]}" >"$work/sources.csv"
time_series "$long_line" "$runs" cat docsift >"$work/long.csv"
if [ "${SKIP_SLOW:-0}" != 1 ]; then
  # The one-liners hold the whole line in memory and some take minutes: one run each.
  time_series "$long_line" 1 sed mawk perl >>"$work/long.csv"
fi

echo
echo "| corpus | tool | wall time (s) | × cat | × docsift | peak RSS (MiB) |"
echo "|---|---|---|---|---|---|"
report sources "$sources" "$work/sources.csv"
report long-line "$long_line" "$work/long.csv"

echo
echo "docsift's peak RSS by input size (MiB):"
for flat_size in 1M 1G; do
  flat=$work/flat-$flat_size.c
  "$build/bench/make_corpus" "$flat_size" >"$flat"
  awk -v s="$flat_size" -v k="$(peak_kib "$build/docsift $flat")" 'BEGIN { printf "  %s: %.1f\n", s, k / 1024 }'
  rm -f "$flat"
done
