#!/usr/bin/env bash
# Reading ahead on a second thread, measured: docsift against io_floor (its reads and writes
# with no scanning) and against the build that reads in one thread (DOCSIFT_READER_THREAD=OFF),
# all writing into a pipe, in one hyperfine series per case, on two cores that are quiet,
# on the same two cores each kept busy by a second process, and on one core; then the
# sources, one-line and header cases; then files from 1 MiB to 64 MiB read ahead whatever
# their size (the tests' build) against one thread, which is where the size from which
# docsift reads ahead comes from.
#
#   bench/read_ahead.sh [size]      size of each large corpus, default 256M
#
# Environment: RUNS (timed runs per command, default 20), CORES (the two processors to run
# on, default 0,1). Needs hyperfine and taskset.
set -euo pipefail
cd "$(dirname "$0")/.."

size=${1:-256M}
runs=${RUNS:-20}
cores=${CORES:-0,1}
first_core=${cores%%,*}
build=build/bench
one_thread=build/bench-one-thread
work=$(mktemp -d)
spinners=()
cleanup() {
  if [ ${#spinners[@]} -gt 0 ]; then kill "${spinners[@]}" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT

cmake --preset bench >/dev/null
cmake --build --preset bench >/dev/null
cmake --preset bench -B "$one_thread" -DDOCSIFT_READER_THREAD=OFF >/dev/null
cmake --build "$one_thread" --target docsift >/dev/null
# shellcheck source=bench/corpora.sh
source bench/corpora.sh

# Lines of "name,median" for the commands given as name=command, run on `on` processors.
series() {
  local on=$1 runs=$2
  shift 2
  local args=()
  for named in "$@"; do args+=(-n "${named%%=*}" "${named#*=}"); done
  taskset -c "$on" hyperfine -N --output=pipe --warmup 3 --runs "$runs" \
    --export-csv "$work/times.csv" "${args[@]}" >/dev/null 2>&1
  tail -n +2 "$work/times.csv" | cut -d, -f1,4
}

# A row: the case, where it ran, docsift's median, and its ratios to the others named.
row() {
  local case_name=$1 where=$2 times=$3
  awk -F, -v c="$case_name" -v w="$where" '
    { median[$1] = $2 }
    END {
      d = median["docsift"]
      floor = ("floor" in median) ? sprintf("%.2f", d / median["floor"]) : "-"
      printf "| %s | %s | %.4f | %s | %.2f |\n", c, w, d, floor, d / median["one-thread"]
    }' "$times"
}

large_case() {
  local case_name=$1 file=$2 where=$3 on=$4
  local bytes
  bytes=$("$build/docsift" "$file" | wc -c)
  series "$on" "$runs" "floor=$build/bench/io_floor $file $bytes" "docsift=$build/docsift $file" \
    "one-thread=$one_thread/docsift $file" >"$work/case.csv"
  row "$case_name" "$where" "$work/case.csv"
}

echo "docsift reading ahead, $size corpora, into a pipe; $(date -u +%F); cores $cores of $(nproc)" >&2
grep -m1 'model name' /proc/cpuinfo >&2 || true
echo
echo "| case | run on | docsift median (s) | × io floor | × one thread |"
echo "|---|---|---|---|---|"
for where in quiet busy; do
  if [ "$where" = busy ]; then
    # A second process spinning on each of the two cores.
    for core in ${cores//,/ }; do
      taskset -c "$core" sh -c 'while :; do :; done' &
      spinners+=($!)
    done
  fi
  large_case sources "$sources" "two cores, $where" "$cores"
  large_case long-line "$long_line" "two cores, $where" "$cores"
done
kill "${spinners[@]}"
wait "${spinners[@]}" 2>/dev/null || true
spinners=()
large_case sources "$sources" "one core" "$first_core"
large_case long-line "$long_line" "one core" "$first_core"
series "$cores" $((runs * 25)) "docsift=$build/docsift $one_line" \
  "one-thread=$one_thread/docsift $one_line" >"$work/case.csv"
row one-line "two cores, quiet" "$work/case.csv"
series "$cores" "$runs" "docsift=$build/docsift $header_files" \
  "one-thread=$one_thread/docsift $header_files" >"$work/case.csv"
row "$header_count headers" "two cores, quiet" "$work/case.csv"

echo
echo "Every regular file read ahead (the tests' build), against one thread, two cores, quiet:"
echo
echo "| file size | read ahead (s) | one thread (s) | ratio |"
echo "|---|---|---|---|"
for flat_size in 1M 4M 16M 32M 64M; do
  flat=$work/flat-$flat_size.c
  "$build/bench/make_corpus" "$flat_size" >"$flat"
  series "$cores" $((runs * 5)) "docsift=$build/docsift_reading_ahead $flat" \
    "one-thread=$one_thread/docsift $flat" >"$work/case.csv"
  awk -F, -v s="$flat_size" '{ m[$1] = $2 } END {
    printf "| %s | %.4f | %.4f | %.2f |\n", s, m["docsift"], m["one-thread"], m["docsift"] / m["one-thread"] }' \
    "$work/case.csv"
  rm -f "$flat"
done

echo
echo "Peak RSS of docsift reading ahead (MiB):"
for file in "$sources" "$long_line"; do
  /usr/bin/time -f %M -o "$work/rss" "$build/docsift" "$file" | cat >/dev/null
  awk -v f="$(basename "$file")" -v k="$(cat "$work/rss")" 'BEGIN { printf "  %s: %.1f\n", f, k / 1024 }'
done
