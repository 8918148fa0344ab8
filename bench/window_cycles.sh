#!/usr/bin/env bash
# The cycles that one 64-byte window of the block index costs: simulated with llvm-mca for
# each version on processors that are not here (aarch64 server and Apple cores; LLVM 19
# models apple-m1 with the data of Apple's first 64-bit core), and, to show how far the
# simulation is off, simulated with the model of this processor and measured on it.
#
#   bench/window_cycles.sh           the simulated table, then the calibration
#   CALIBRATE=0 bench/window_cycles.sh   the simulated table alone
#   WINDOW_ASM_DIR=<folder> bench/window_cycles.sh   the same, the assembly kept there
#
# What is simulated is one window, as every window of a block is indexed (its newlines, its
# marks, the bytes that need cleaning); bench/window_kernel.cpp marks it. Each
# version is compiled as the release build compiles it, by g++ (native, and Debian's
# g++-aarch64-linux-gnu). The measured figure is the index pass of scanner_perftest on a
# block of the sources corpus in the cache, turned into cycles per window at the clock
# that bench/clock_speed measures; the simulation beside it uses the model that LLVM names
# for this processor (its "Host CPU": znver4 on Zen 4, sapphirerapids on Sapphire Rapids),
# and where llvm-mca has none for an x86-64, the calibration says so and is left out. Needs
# llvm-mca (Debian's llvm-19; set LLVM_MCA for another) and, to calibrate, the bench
# preset, which this builds.
set -euo pipefail
cd "$(dirname "$0")/.."

mca=${LLVM_MCA:-llvm-mca-19}
# The assembly of each version, named as window_asm names it below, is kept in
# WINDOW_ASM_DIR where that is set, for a check of the figures to simulate again.
if [ -n "${WINDOW_ASM_DIR:-}" ]; then
  work=$WINDOW_ASM_DIR
else
  work=$(mktemp -d)
  trap 'rm -rf "$work"' EXIT
fi

# window_asm <name> <compiler> <file in src/> <window type> [<option>...]: its assembly.
window_asm() {
  local name=$1 compiler=$2 file=$3 window=$4
  shift 4
  "$compiler" -std=c++20 -O3 -DNDEBUG -Isrc "$@" -DWINDOW_FILE="\"$file\"" -DWINDOW="$window" \
    -S -o "$work/$name.s" bench/window_kernel.cpp
}

# cycles <name> <triple> <cpu>: simulated cycles per window. Without the marked region
# llvm-mca would take the whole file; that is an error here.
cycles() {
  "$mca" -mtriple="$2" -mcpu="$3" -iterations=1000 "$work/$1.s" 2>/dev/null |
    awk '/Code Region/ { region = 1 } /^Iterations:/ { n = $2 } /^Total Cycles:/ { c = $3 }
      END { if (!region) { print "no marked region in " FILENAME > "/dev/stderr"; exit 1 }
            printf "%.1f", c / n }'
}

x86=x86_64-unknown-linux-gnu
arm=aarch64-unknown-linux-gnu
window_asm x86-sse2 g++ line_scan_x86.cpp sse2_window
window_asm x86-avx2 g++ line_scan_avx2.cpp avx2_window -mavx2
window_asm x86-avx512 g++ line_scan_avx512.cpp avx512_window -mavx512bw
window_asm x86-words g++ line_scan_swar.cpp swar_window
window_asm arm-neon aarch64-linux-gnu-g++ line_scan_neon.cpp neon_window
window_asm arm-words aarch64-linux-gnu-g++ line_scan_swar.cpp swar_window

echo "Simulated ($("$mca" --version | grep -o 'LLVM version [0-9.]*')), cycles per 64-byte window:"
echo
echo "| processor model | NEON | SSE2 | AVX2 | AVX-512 | words |"
echo "|---|---|---|---|---|---|"
for model in neoverse-n1 neoverse-v2 apple-m1; do
  echo "| $model | $(cycles arm-neon $arm $model) | | | | $(cycles arm-words $arm $model) |"
done
for model in skylake znver2 znver3 sapphirerapids; do
  avx512=""
  [ "$model" != sapphirerapids ] || avx512=$(cycles x86-avx512 $x86 $model)
  echo "| $model | | $(cycles x86-sse2 $x86 $model) | $(cycles x86-avx2 $x86 $model) | $avx512 |" \
    "$(cycles x86-words $x86 $model) |"
done

[ "${CALIBRATE:-1}" = 1 ] || exit 0
model=$(grep -m1 '^model name' /proc/cpuinfo | sed 's/.*: //')
host_cpu=$("$mca" --version | sed -n 's/^ *Host CPU: *//p')
echo
# An unknown name makes llvm-mca say so and fall back to a generic model.
complaint=$("$mca" -mtriple=$x86 -mcpu="${host_cpu:-generic}" "$work/x86-sse2.s" 2>&1 >/dev/null) || true
if [ -z "$host_cpu" ] || [ "$host_cpu" = generic ] ||
  [[ $complaint == *"not a recognized processor"* ]]; then
  echo "No llvm-mca model of an x86-64 fits this processor ($model, which LLVM names" \
    "${host_cpu:-nothing}): the calibration is left out."
  exit 0
fi
cmake --preset bench >/dev/null
cmake --build --preset bench --target scanner_perftest clock_speed >/dev/null
ghz=$(build/bench/bench/clock_speed)
echo "Calibration on this processor ($model, $ghz GHz measured), simulated as $host_cpu," \
  "the model LLVM names for it:"
echo
echo "| version | simulated | measured | simulated / measured |"
echo "|---|---|---|---|"
build/bench/bench/scanner_perftest --benchmark_filter='^index_text/(swar|sse2|avx2|avx512)$' \
  --benchmark_repetitions=5 --benchmark_report_aggregates_only=true 2>/dev/null >"$work/measured"
for version in sse2:x86-sse2:SSE2 avx2:x86-avx2:AVX2 avx512:x86-avx512:AVX-512 swar:x86-words:words; do
  IFS=: read -r benchmark asm label <<<"$version"
  rate=$(awk -v name="index_text/${benchmark}_median" '$1 == name {
      for (i = 2; i <= NF; ++i) if ($i ~ /^bytes_per_second=/) { sub(/.*=/, "", $i); print $i } }' \
    "$work/measured")
  [ -n "$rate" ] || continue  # a version this processor does not run
  simulated=$(cycles "$asm" $x86 "$host_cpu")
  awk -v rate="$rate" -v ghz="$ghz" -v simulated="$simulated" -v label="$label" 'BEGIN {
      scale = rate ~ /G/ ? 1e9 : rate ~ /M/ ? 1e6 : 1e3; sub(/[GMk].*/, "", rate)
      measured = ghz * 1e9 / (rate * scale / 64)
      printf "| %s | %.1f | %.1f | %.2f |\n", label, simulated, measured, simulated / measured }'
done
