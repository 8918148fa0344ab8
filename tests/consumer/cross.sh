#!/usr/bin/env bash
# The consumer project cross-built, with docsift added as a subfolder and fetched: for
# Windows with MinGW-w64 and for aarch64 Linux, each with no emulator and with Wine or
# qemu-user as CMake's emulator, and with the target's compilers in CC and CXX, as cross
# environments export them. The manual must be the native build's, byte for byte, made by
# a docsift that runs on this machine, built with the compiler CXX_FOR_BUILD names where
# it is set and without its tests, and no docsift be built for the target; the committed
# copy's test passes, fails once a section changes, and passes after the refresh it names;
# a build with nothing changed does nothing, nor does the one after a build that a change
# to docsift's sources started. Then DOCSIFT_INSTALL=ON, which builds the Windows docsift,
# with strict warnings, and installs it; a docsift named by DOCSIFT_HOST_PROGRAM, the
# manual made again when it changes, and a name of no program refused; and an installed
# one found past a toolchain file that keeps find_package in the target's root, as the
# README says.
#
#   tests/consumer/cross.sh PREFIX
set -euo pipefail
prefix=$(realpath "$1")
here=$(cd "$(dirname "$0")" && pwd)
repo=$(cd "$here/../.." && pwd)
# shellcheck source=tests/consumer/common.sh
source "$here/common.sh"

wine=$(command -v wine64 || echo /usr/lib/wine/wine64)
export WINEDEBUG=-all WINEPREFIX=$top/wine

# cross_build <toolchain> <how docsift comes in> <generator> [<emulator and its options>...]:
# with for_build_cxx set, CXX_FOR_BUILD names that compiler.
cross_build() {
  local toolchain=$1 from=$2 generator=$3
  shift 3
  local options=()
  [ "$from" != fetch ] || options=("${fetch_beside_sources[@]}")
  [ $# = 0 ] || options+=("-DCMAKE_CROSSCOMPILING_EMULATOR=$(
    IFS=';'
    echo "$*"
  )")
  echo "== cross-built with $toolchain, docsift from $from, $generator, emulator: ${*:-none}"
  fresh_copy
  build=$work/build-$toolchain-$from-${generator// /-}
  local target_compilers
  case $toolchain in
    mingw-w64) target_compilers=(CC=x86_64-w64-mingw32-gcc CXX=x86_64-w64-mingw32-g++) ;;
    aarch64-linux-gnu) target_compilers=(CC=aarch64-linux-gnu-gcc CXX=aarch64-linux-gnu-g++) ;;
  esac
  [ -z "${for_build_cxx:-}" ] || target_compilers+=("CXX_FOR_BUILD=$for_build_cxx")
  in_cross_environment() { env "${target_compilers[@]}" "$@"; }

  in_cross_environment cmake -S "$src" -B "$build" -G "$generator" -DDOCSIFT_FROM="$from" \
    -DCMAKE_TOOLCHAIN_FILE="$here/toolchains/$toolchain.cmake" "${options[@]}" >"$work/log"
  log_matches '^-- docsift for the manuals: .*/docsift, built for the build machine \(a cross build\)$'
  in_cross_environment cmake --build "$build" >"$work/log" 2>&1 ||
    { cat "$work/log"; fail "the cross build failed"; }
  cmp "$build/doc/counter.txt" "$here/doc/counter.txt" || fail "the manual is not the native one"
  cmp "$build/doc/nested/deeper/counter.txt" "$here/doc/counter.txt"
  local program
  # The program each configuration names, one a file (".txt" where the build type is empty).
  program=$(find "$build/doc/CMakeFiles/counter_manual.docsift-programs" -name '*.txt' \
    -exec sh -c 'cat "$1"; echo' sh {} \; | sort -u)
  [ "$(machine "$program")" = "$this_machine" ] ||
    fail "the manual was made by $program, a program for $(machine "$program")"
  # Its build, configured with the build machine's compiler, CXX_FOR_BUILD where it is set,
  # and without tests, whose GoogleTest not every machine has.
  local nested
  nested=$(dirname "$(dirname "$program")")
  ! grep -E '^CMAKE_CXX_COMPILER:.*(mingw32|aarch64)' "$nested/CMakeCache.txt" ||
    fail "docsift for the build machine was built with the target's compiler"
  if [ -n "${for_build_cxx:-}" ]; then
    [ "$(sed -n 's,^CMAKE_CXX_COMPILER:[A-Z]*=.*/,,p' "$nested/CMakeCache.txt")" = "$for_build_cxx" ] ||
      fail "docsift for the build machine was not built with CXX_FOR_BUILD, $for_build_cxx"
  fi
  grep -qx 'BUILD_TESTING:BOOL=OFF' "$nested/CMakeCache.txt" && [ ! -e "$nested/tests" ] ||
    fail "docsift for the build machine was configured with its tests"
  ctest --test-dir "$build" --output-on-failure -R counter_manual_is_current >/dev/null
  echo "ok: the native manual, made by a docsift for this machine, and the committed copy is current"
  built_for_target=$(find "$build" "$src" -path '*/build-machine' -prune -o -type f \
    \( -name '*.o' -o -name '*.obj' -o -name docsift -o -name docsift.exe \) -path '*docsift*' -print)
  [ -z "$built_for_target" ] || fail "docsift was built for the target, which nothing asked for: $built_for_target"
  echo "ok: no docsift built for the target"

  builds_nothing "$program" "$generator" in_cross_environment cmake --build "$build"
  echo "ok: a build with nothing changed does nothing"

  sed -i 's/count one up/count one step up/' "$src/counter.c"
  in_cross_environment cmake --build "$build" >/dev/null
  grep -q 'count one step up' "$build/doc/counter.txt" || fail "the manual was not made again"
  must_fail "the committed manual passed for current after a section changed" \
    ctest --test-dir "$build" --output-on-failure -R counter_manual_is_current
  log_holds "The committed manual is not what the sources give."
  (cd / && in_cross_environment sh -c "$(sed -n 's/^ *to refresh it: //p' "$work/log")") >/dev/null
  cmp "$src/doc/counter.txt" "$build/doc/counter.txt"
  ctest --test-dir "$build" --output-on-failure -R counter_manual_is_current >/dev/null
  echo "ok: a stale committed manual fails its test, and the command it gives refreshes it"

  if [ "$from" = subdirectory ]; then
    touch "$src/third_party/docsift/src/scanner.cpp"
    in_cross_environment cmake --build "$build" >"$work/log" 2>&1
    log_holds "Building docsift for the build machine" "Extracting the manual counter.txt"
    echo "ok: a change to docsift's sources builds docsift for the build machine again"
    # A file that the build machine's docsift does not compile: its build has nothing to do,
    # and the build after has nothing at all (make, unlike Ninja, does not look again at
    # what a command left as it was).
    touch "$src/third_party/docsift/src/line_scan_neon.cpp"
    in_cross_environment cmake --build "$build" >/dev/null
    in_cross_environment cmake --build "$build" >"$work/log" 2>&1
    ! grep -F "Building docsift for the build machine" "$work/log" ||
      fail "the build after a change that docsift for the build machine does not compile built it again"
    echo "ok: a change that docsift for the build machine does not compile leaves nothing to do after one build"
  fi
}

qemu=(qemu-aarch64-static -L /usr/aarch64-linux-gnu)
for_build_cxx=clang++ cross_build mingw-w64 subdirectory Ninja
cross_build mingw-w64 subdirectory "Unix Makefiles" "$wine"
cross_build mingw-w64 fetch "Ninja Multi-Config"
cross_build mingw-w64 fetch Ninja "$wine"
cross_build aarch64-linux-gnu subdirectory "Unix Makefiles"
cross_build aarch64-linux-gnu subdirectory "Ninja Multi-Config" "${qemu[@]}"
cross_build aarch64-linux-gnu fetch Ninja
cross_build aarch64-linux-gnu fetch "Unix Makefiles" "${qemu[@]}"

# builds_native_manual <build folder>: the build makes the native manual, and its committed
# copy passes for current.
builds_native_manual() {
  cmake --build "$1" >/dev/null
  cmp "$1/doc/counter.txt" "$here/doc/counter.txt"
  ctest --test-dir "$1" --output-on-failure -R counter_manual_is_current >/dev/null
}
for_windows=("-DCMAKE_TOOLCHAIN_FILE=$here/toolchains/mingw-w64.cmake")

echo "== cross-built for Windows, docsift installed with the project: its Windows program is built, with strict warnings"
fresh_copy
build=$work/build-install-target
cmake -S "$src" -B "$build" -G Ninja -DDOCSIFT_FROM=subdirectory "${for_windows[@]}" \
  -DDOCSIFT_INSTALL=ON "-DCMAKE_CXX_FLAGS=$strict_cxx_flags" >/dev/null
cmake --build "$build" >"$work/log" 2>&1 || { cat "$work/log"; fail "the cross build failed"; }
cmake --install "$build" --prefix "$top/windows-installed" >/dev/null
file "$top/windows-installed/bin/docsift.exe" | grep -q 'PE32+ executable (console) x86-64' ||
  fail "no docsift.exe installed"
builds_native_manual "$build"
echo "ok: docsift.exe built clean with x86_64-w64-mingw32-g++ and $strict_cxx_flags, and installed; the manual native"

echo "== cross-built, with a docsift for the build machine named by DOCSIFT_HOST_PROGRAM"
fresh_copy
build=$work/build-host-program
host_program=$top/host-program/docsift
mkdir -p "$(dirname "$host_program")"
cp "$prefix/bin/docsift" "$host_program"
cmake -S "$src" -B "$build" -G Ninja -DDOCSIFT_FROM=subdirectory "${for_windows[@]}" \
  -DDOCSIFT_HOST_PROGRAM="$host_program" >"$work/log"
log_holds "-- docsift for the manuals: $host_program, as DOCSIFT_HOST_PROGRAM says"
builds_native_manual "$build"
[ ! -e "$build/third_party/docsift/build-machine" ] || fail "docsift was built for the build machine too"
# Another program in its place makes the manual again.
printf '#!/bin/sh\necho "made by another docsift"\n' >"$host_program"
cmake --build "$build" >/dev/null
[ "$(cat "$build/doc/counter.txt")" = "made by another docsift" ] ||
  fail "the manual was not made again by the program that DOCSIFT_HOST_PROGRAM names, changed"
for not_a_program in "$work/nothing" "$work"; do
  rm -rf "$build"
  must_fail "a DOCSIFT_HOST_PROGRAM that is no file was taken" \
    cmake -S "$src" -B "$build" -G Ninja -DDOCSIFT_FROM=subdirectory "${for_windows[@]}" \
    -DDOCSIFT_HOST_PROGRAM="$not_a_program"
  log_holds "DOCSIFT_HOST_PROGRAM names no file:" "  $not_a_program"
done
echo "ok: the named docsift makes the manual, again when it changes, and none is built; a name of no file, or of a folder, is refused"

echo "== cross-built, with docsift installed on the build machine"
fresh_copy
build=$work/build-installed
must_fail "find_package looked outside the target's root" \
  cmake -S "$src" -B "$build" -G Ninja -DDOCSIFT_FROM=package "${for_windows[@]}" \
  -DCMAKE_PREFIX_PATH="$prefix"
log_holds 'Could not find a package configuration file provided by "docsift"'
rm -rf "$build"
cmake -S "$src" -B "$build" -G Ninja -DDOCSIFT_FROM=package "${for_windows[@]}" \
  -Ddocsift_DIR="$prefix/lib/cmake/docsift" >"$work/log"
log_holds "-- docsift for the manuals: $prefix/bin/docsift, installed"
builds_native_manual "$build"
echo "ok: docsift_DIR names the build machine's docsift where the toolchain file keeps find_package in the target's root"
