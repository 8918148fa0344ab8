#!/usr/bin/env bash
# docsift's own Meson build, held against its CMake build: the two build files both name
# every source of the program, and nothing else; the vector files alone get their
# instruction sets' flags; every compile and the link are hardened, with g++ and clang++ in
# each build type; the program Meson builds writes what the CMake program writes, byte for
# byte, through the end-to-end tests and the differential test; and under qemu's models of older x86-64 processors both
# programs make the same choice of vector code, seen in the functions whose code qemu
# runs: SSE2's index on Nehalem, AVX2's on Haswell.
#
#   tests/meson/check.sh CMAKE_TEST_BUILD    (a build of the test preset)
set -euo pipefail
repo=$(cd "$(dirname "$0")/../.." && pwd)
cmake_build=$(realpath "$1")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

fail() {
  echo "FAILED: $*"
  exit 1
}
docs_top=$repo
doc_runner=tests/meson/check.sh
doc_blocks_dir=$work/blocks
# shellcheck source=tests/docs/blocks.sh
source "$repo/tests/docs/blocks.sh"

cd "$repo"
ls src/*.cpp >"$work/sources"
for file in CMakeLists.txt meson.build; do
  grep -oE 'src/[A-Za-z0-9_]+\.cpp' "$file" | sort -u >"$work/named"
  diff "$work/sources" "$work/named" ||
    fail "$file does not name the program's sources (<: not named, >: no source)"
done
echo "ok: CMakeLists.txt and meson.build both name every source of the program, and nothing else"

# The build as docs/building.md gives it, from the top of the tree, each line as it stands:
# the build in build/meson, then the examples' manual. A build folder of that name left
# from before would stop meson setup, so it goes first.
doc_block docs/building.md "meson setup build/meson && meson compile -C build/meson"
[ "$(wc -l <"$block")" = 2 ] || fail "docs/building.md's Meson block is not two lines"
rm -rf build/meson
sed -n 1p "$block" | bash -e >"$work/log" 2>&1 || { cat "$work/log"; fail "the Meson build of docs/building.md failed"; }
sed -n 2p "$block" | bash -e | cmp - tests/data/examples.manual ||
  fail "the Meson program of docs/building.md did not write the examples' manual"
echo "ok: docs/building.md's Meson build makes a program that writes the examples' manual"
# Each compile command's source, and the instruction-set flags it holds.
python3 - build/meson/compile_commands.json >"$work/flags" <<'END'
import json, re, sys
for entry in json.load(open(sys.argv[1])):
    flags = re.findall(r"-mavx\w*|/arch:\w+", entry["command"])
    print(entry["file"].rsplit("/", 1)[-1], *sorted(flags))
END
sort "$work/flags" | grep -- '-m' >"$work/flagged" || true
printf '%s\n' "line_scan_avx2.cpp -mavx2" "line_scan_avx512.cpp -mavx512bw" | diff - "$work/flagged" ||
  fail "the instruction-set flags are not on the two vector files alone"
echo "ok: -mavx2 and -mavx512bw on line_scan_avx2.cpp and line_scan_avx512.cpp alone"

# Hardened as the CMake build hardens it, with either compiler, in every build type: a
# stack protector and position-independent code on every compile, checked buffers on every
# optimised one, and a link -pie with RELRO and BIND_NOW. Read from the commands that the
# build would run, so none of these is built.
for compiler in g++ clang++; do
  for build_type in release debugoptimized minsize debug; do
    build=$work/hardening-$compiler-$build_type
    CXX=$compiler meson setup "$build" -Dbuildtype=$build_type >"$work/log" 2>&1 ||
      { cat "$work/log"; fail "meson setup with $compiler, $build_type failed"; }
    commands=$(ninja -C "$build" -t commands docsift)
    compiles=$(grep -E ' -c [^ ]*/src/[a-z0-9_]+\.cpp$' <<<"$commands")
    [ "$(wc -l <<<"$compiles")" -ge 2 ] && grep -q '^[^ ]*'"$compiler"' ' <<<"$compiles" ||
      fail "no compiles by $compiler found in the $build_type build"
    flags=(-fPI -fstack-protector-strong)
    [ $build_type = debug ] || flags+=(-D_FORTIFY_SOURCE=2)
    for flag in "${flags[@]}"; do
      ! grep -vF -- " $flag" <<<"$compiles" || fail "these compiles ($compiler, $build_type) lack $flag"
    done
    for flag in -pie -Wl,-z,relro,-z,now; do
      grep -qF -- " $flag " <<<"$(tail -n 1 <<<"$commands") " || fail "the link ($compiler, $build_type) lacks $flag"
    done
  done
done
echo "ok: with g++ and clang++, release, debugoptimized, minsize and debug: every compile position-independent, with a stack protector, and checked buffers where optimised; the link -pie, RELRO and BIND_NOW"

meson_docsift=$repo/build/meson/docsift
(cd examples && "$meson_docsift" ringbuf.h ringbuf.c demo.c) | cmp - tests/data/examples.manual
for test in cli_test fault_test hostile_input_test differential_test; do
  DOCSIFT_TEST_BINARY=$meson_docsift "$cmake_build/tests/$test" --gtest_brief=1 \
    --gtest_filter='-*FourGibibytes*' >"$work/log" 2>&1 || { cat "$work/log"; fail "$test, on the Meson program"; }
done
echo "ok: the Meson program passes the end-to-end and differential tests, and writes the examples' manual"

# qemu translates the code that runs, each block under the name of its function: the
# index's window type in those names is the choice the program made.
for model in "Nehalem sse2" "Haswell,-pcid,-x2apic,-tsc-deadline,-hle,-invpcid,-rtm avx2"; do
  read -r cpu expected <<<"$model"
  for program in "$cmake_build/docsift" "$meson_docsift"; do
    (cd examples && qemu-x86_64-static -cpu "$cpu" -d in_asm -D "$work/ran" "$program" \
      ringbuf.h ringbuf.c demo.c 2>/dev/null) | cmp - tests/data/examples.manual ||
      fail "$program on ${cpu%%,*} did not write the examples' manual"
    chosen=$(grep '^IN: ' "$work/ran" | grep -oE '(sse2|avx2|avx512)_window' | sort -u | tr '\n' ' ')
    [ "$chosen" = "${expected}_window " ] ||
      fail "$program on ${cpu%%,*} ran the index of ${chosen:-no window}, not ${expected}_window"
  done
done
echo "ok: on Nehalem and Haswell, the Meson program chooses as the CMake program does: SSE2, AVX2"

doc_blocks_done
