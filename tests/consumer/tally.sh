#!/usr/bin/env bash
# docsift as a guest in a C library set up as many older ones are (tests/consumer/tally): old
# policies and no version, shared libraries, GNUInstallDirs and CPack, a `manual` target of
# its own, testing enabled after the folder that declares the manual, and strict warnings,
# as errors, for C++. docsift comes in from its sources with add_subdirectory. It must build
# there clean; add to the project's variables and cache nothing but names of its own (and
# the C++ compiler's, which enabling C++ brings); leave CPack's package name alone; keep its
# check where a plain ctest finds it; and with DOCSIFT_INSTALL=ON install its own files in
# folders named for docsift, next to the manual that INSTALL puts in the project's.
# Last, docs/cmake.md's FetchContent snippet in place of add_subdirectory, which must not
# warn with these old policies, nor with policies older than CMake 3.3 (CMP0058), natively
# and cross-built for aarch64.
#
#   tests/consumer/tally.sh
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
repo=$(cd "$here/../.." && pwd)
# shellcheck source=tests/consumer/common.sh
source "$here/common.sh"

# At the end of configure, the names of the variables of the top folder, of the cache and
# of the targets of every folder, one a line, from a call that tally's project() defers.
names_dump=$top/names.cmake
cat >"$names_dump" <<'END'
function(write_names kind)
  list(SORT ARGN)
  list(JOIN ARGN "\n" names)
  file(WRITE "${CMAKE_BINARY_DIR}/names-in-${kind}" "${names}\n")
endfunction()
function(write_all_names)
  get_directory_property(in_scope DIRECTORY "${CMAKE_SOURCE_DIR}" VARIABLES)
  get_cmake_property(in_cache CACHE_VARIABLES)
  set(targets "")
  set(folders "${CMAKE_SOURCE_DIR}")
  while(folders)
    list(POP_FRONT folders folder)
    get_directory_property(here DIRECTORY "${folder}" BUILDSYSTEM_TARGETS)
    get_directory_property(below DIRECTORY "${folder}" SUBDIRECTORIES)
    list(APPEND targets ${here})
    list(APPEND folders ${below})
  endwhile()
  write_names(scope ${in_scope})
  write_names(cache ${in_cache})
  write_names(targets ${targets})
endfunction()
cmake_language(DEFER CALL write_all_names)
END
configure() {
  CXX=g++ cmake -S "$src" -G Ninja --no-warn-unused-cli "-DCMAKE_CXX_FLAGS=$strict_cxx_flags" \
    "-DCMAKE_PROJECT_tally_INCLUDE=$names_dump" "$@" >"$work/log" 2>&1 ||
    { cat "$work/log"; fail "configure failed"; }
  ! grep -E 'CMake (Warning|Deprecation Warning)' "$work/log" || { cat "$work/log"; fail "configure warned"; }
}

echo "== tally, a library with old policies, without docsift and with it"
project_copy "$here/tally" "$src"
alone=$work/tally-without-docsift
build=$work/tally
configure -B "$alone" -DTALLY_DOCS=OFF
configure -B "$build"
log_holds "-- docsift for the manuals: docsift::docsift, built here"
# docsift's own names, the C++ compiler's, and the targets the project named itself.
for kind in scope cache targets; do
  added=$(comm -13 "$alone/names-in-$kind" "$build/names-in-$kind" |
    grep -vE '^(DOCSIFT_|docsift_|CMAKE_CXX_|docsift$|tally_manual$|tally_manual_update$)' || true)
  [ -z "$added" ] || fail "docsift added to the project's $kind: $added"
done
grep -qx docsift_core "$build/names-in-targets" || fail "no target of docsift's was listed"
package_name() { sed -n 's/^set(CPACK_PACKAGE_FILE_NAME "\(.*\)")$/\1/p' "$1/CPackConfig.cmake"; }
[ "$(package_name "$build")" = "$(package_name "$alone")" ] ||
  fail "CPack names the package $(package_name "$build") with docsift, $(package_name "$alone") without"
configure -B "$build"
echo "ok: the project's variables, cache, targets and package name are its own, and configure says nothing of policies, twice"

cmake --build "$build" >"$work/log" 2>&1 || { cat "$work/log"; fail "the build failed"; }
cmp "$build/doc/tally.txt" "$here/tally/doc/tally.txt"
echo "ok: docsift builds clean with g++ and $strict_cxx_flags"

ctest --test-dir "$build" -N >"$work/log"
log_holds "Test #1: tally_manual_is_current" "Total Tests: 1"
(cd "$build" && ctest --output-on-failure) >/dev/null
sed -i 's/count one event$/count one event of a kind/' "$src/tally.c"
cmake --build "$build" >/dev/null
must_fail "the committed manual passed for current after a section changed" \
  ctest --test-dir "$build" --output-on-failure
log_holds "sources:          tally_add - count one event of a kind"
(cd / && eval "$(sed -n 's/^ *to refresh it: //p' "$work/log")") >/dev/null
(cd "$build" && ctest --output-on-failure) >/dev/null
echo "ok: the check, though testing is enabled last, is in a plain ctest: it fails on a stale manual and passes after the refresh it prints"

configure -B "$build" -DDOCSIFT_INSTALL=ON
cmake --build "$build" >/dev/null
installed=$top/tally-installed
cmake --install "$build" --prefix "$installed" >/dev/null
cmp "$installed/share/doc/tally/LICENSE" "$here/tally/LICENSE" || fail "tally's LICENSE was overwritten"
cmp "$installed/share/doc/tally/tally.txt" "$build/doc/tally.txt" || fail "the installed manual differs"
[ "$(ls "$installed/share/doc/tally")" = "$(printf 'LICENSE\ntally.txt')" ] ||
  fail "tally's documentation folder holds: $(ls "$installed/share/doc/tally")"
# Everything else is tally's library and header, or docsift's in places of its own.
others=$(cd "$installed" && find . -type f ! -path ./share/doc/tally/\* |
  grep -vxE '\./(lib/libtally\.so|include/tally\.h|bin/docsift|bin/docsift-manual|share/man/man1/docsift\.1|share/man/man1/docsift-manual\.1|share/doc/docsift/.*|lib/cmake/docsift/docsift[A-Za-z-]*\.cmake)' || true)
[ -z "$others" ] || fail "installed where docsift's files do not belong: $others"
for file in README.md LICENSE CHANGELOG.md docs/cmake.md examples/demo.c; do
  cmp "$installed/share/doc/docsift/$file" "$repo/$file"
done
"$installed/bin/docsift" "$src/tally.h" "$src/tally.c" | cmp - "$build/doc/tally.txt"
# The program a guest builds names its own version, which its project() does not hold.
banner=$("$installed/bin/docsift" -h 2>&1 | sed -n 2p) || true
[[ $banner == "DOCSIFT $version: "* ]] || fail "the guest-built docsift's banner: $banner"
echo "ok: installed with DOCSIFT_INSTALL=ON, docsift leaves tally's LICENSE as it was and keeps its files in folders of its own; INSTALL puts the manual in tally's; -h names docsift $version"

# Folders of the host's own naming, which docsift's files follow.
folders=(-DCMAKE_INSTALL_BINDIR=libexec/tally -DCMAKE_INSTALL_LIBDIR=lib64
  -DCMAKE_INSTALL_DATAROOTDIR=data -DCMAKE_INSTALL_MANDIR=manuals)
configure -B "$work/tally-folders" -DDOCSIFT_INSTALL=ON "${folders[@]}"
cmake --build "$work/tally-folders" >/dev/null
installed=$top/tally-folders-installed
cmake --install "$work/tally-folders" --prefix "$installed" >/dev/null
listed=$(cd "$installed" && find . -type f ! -path './data/doc/docsift/*' | sort)
wanted=$(printf '%s\n' ./data/doc/tally/LICENSE ./data/doc/tally/tally.txt ./include/tally.h \
  ./lib64/cmake/docsift/docsiftConfig.cmake ./lib64/cmake/docsift/docsiftConfigVersion.cmake \
  ./lib64/cmake/docsift/docsiftManual.cmake ./lib64/cmake/docsift/docsiftRun.cmake \
  ./lib64/cmake/docsift/docsiftTargets-noconfig.cmake ./lib64/cmake/docsift/docsiftTargets.cmake \
  ./lib64/libtally.so ./libexec/tally/docsift ./libexec/tally/docsift-manual ./manuals/man1/docsift.1 \
  ./manuals/man1/docsift-manual.1 | sort)
[ "$listed" = "$wanted" ] || fail "with the host's folders, the install holds: $listed"
[ -f "$installed/data/doc/docsift/README.md" ] || fail "docsift's documents are not in data/doc/docsift"
echo "ok: with the host's CMAKE_INSTALL_BINDIR, LIBDIR, DATAROOTDIR and MANDIR, docsift's files follow them"

echo "== tally, docsift brought in by docs/cmake.md's FetchContent snippet in place of add_subdirectory"
project_copy "$here/tally" "$src"
doc_block docs/cmake.md "include(FetchContent)"
awk -v snippet="$block" '
  /^  add_subdirectory\(third_party\/docsift\)$/ {
    while ((getline line < snippet) > 0) print "  " line
    next }
  { print }' "$here/tally/CMakeLists.txt" >"$src/CMakeLists.txt"
grep -q FetchContent_MakeAvailable "$src/CMakeLists.txt" || fail "the snippet did not go in"
with_hash "$src/CMakeLists.txt"
build=$work/tally-fetched
configure -B "$build" "${no_installed_docsift[@]}" "${fetch_beside_sources[@]}"
cmake --build "$build" >/dev/null
cmp "$build/doc/tally.txt" "$here/tally/doc/tally.txt"
[ -d "$src/_deps/docsift-src" ] || fail "docsift was not fetched"
echo "ok: the page's FetchContent snippet, with old policies, configures without a warning and makes the manual"

# Before CMP0058, Ninja takes a file that a command depends on and that nothing makes for an
# undeclared by-product, and CMake warns of each in the build tree, where fetched files are.
sed -i 's/^cmake_minimum_required(VERSION 3.5)$/cmake_minimum_required(VERSION 3.1)/' "$src/CMakeLists.txt"
grep -qx 'cmake_minimum_required(VERSION 3.1)' "$src/CMakeLists.txt" || fail "the policies stayed as they were"
# Fetched where FetchContent puts it by default, in the build tree.
for toolchain in native aarch64-linux-gnu; do
  build=$work/tally-fetched-cmake-3.1-$toolchain
  cross=()
  [ $toolchain = native ] || cross=("-DCMAKE_TOOLCHAIN_FILE=$here/toolchains/$toolchain.cmake")
  configure -B "$build" "${cross[@]}" "${no_installed_docsift[@]}"
  [ -d "$build/_deps/docsift-src" ] || fail "docsift was not fetched into the build tree"
  cmake --build "$build" >/dev/null
  cmp "$build/doc/tally.txt" "$here/tally/doc/tally.txt"
done
echo "ok: with policies older than CMake 3.3, docsift fetched, Ninja: no warning, natively or cross-built, and the manual"

doc_blocks_done
