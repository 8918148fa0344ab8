#!/usr/bin/env bash
# Where docsift's time goes beyond the floor's, on one case, from perf's samples of the CPU
# clock (perf record -e cpu-clock, which needs no hardware counters): the milliseconds a run
# of each, into | cat, spends in the index (line_scan's versions), in the walk that seeks
# and copies (extract_sections, into which the copying of lines is inlined, and the
# reader's code), in the rest of its own code, in the C library and in the kernel.
#
#   bench/profile.sh CASE [runs]   CASE: headers, comments, sources or long-line; runs: 20
#
# DOCSIFT=<a docsift program> profiles that build instead of the bench preset's. Needs perf
# (Debian's linux-perf) and the corpora of bench/compare.sh, which it makes.
set -euo pipefail
cd "$(dirname "$0")/.."
case_name=${1:?usage: bench/profile.sh headers|comments|sources|long-line [runs]}
runs=${2:-20}
size=256M
build=$PWD/build/bench
cmake --preset bench >/dev/null && cmake --build --preset bench >/dev/null
# shellcheck source=bench/corpora.sh
source bench/corpora.sh
case $case_name in
  headers) cd "$system_headers" && files=$system_header_files ;;
  comments) cd "$system_comments" && files=$system_header_files ;;
  sources) cd "$(dirname "$sources")" && files=$(basename "$sources") ;;
  long-line) cd "$(dirname "$long_line")" && files=$(basename "$long_line") ;;
  *) echo "no case $case_name" >&2 && exit 2 ;;
esac
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# shellcheck disable=SC2086 # the files, as words
docsift=${DOCSIFT:-$build/docsift}
floor="$build/bench/io_floor $("$docsift" $files | wc -c) $(cat $files | wc -c) $files"
frequency=10000
for program in "$(basename "$docsift")" io_floor; do
  command="$docsift $files"
  [ $program = io_floor ] && command=$floor
  perf record -q -e cpu-clock -F $frequency -o "$work/$program.data" -- \
    sh -c "for run in \$(seq $runs); do $command | cat >/dev/null; done" >/dev/null 2>&1
  perf report -i "$work/$program.data" --comm "$program" --sort dso,sym --stdio -n -q 2>/dev/null |
    awk -v program=$program -v per_run=$((frequency * runs / 1000)) '
      { samples = $2; symbol = $0 }
      symbol ~ /\[k\]/ { part = "kernel" }
      symbol !~ /\[k\]/ && symbol ~ /index_text/ { part = "index" }
      symbol !~ /\[k\]/ && symbol ~ /extract_sections|text_reader/ { part = "walk and copy" }
      symbol !~ /\[k\]/ && symbol !~ /index_text|extract_sections|text_reader/ && $3 == program { part = "the rest of its own" }
      symbol !~ /\[k\]/ && $3 != program { part = "libraries" }
      { by[part] += samples; all += samples }
      END {
        printf "%s: %.2f ms a run", program, all / per_run
        n = split("index,walk and copy,the rest of its own,libraries,kernel", parts, ",")
        for (i = 1; i <= n; i++) if (parts[i] in by) printf "; %s %.2f", parts[i], by[parts[i]] / per_run
        printf "\n"
      }'
done
