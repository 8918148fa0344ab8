#!/usr/bin/env bash
# Two libraries that each bring their own copy of docsift, in one superproject
# (tests/consumer/superproject), built with clang and strict warnings as errors: counter, by
# add_subdirectory and by FetchContent, then tally, by add_subdirectory. The second copy
# must give way to the first, saying so, and both manuals and both checks be there; where
# the superproject enables no testing, each library's check must be where its own tests
# are, and testing stay off at the top. Installed, each manual must be in its own project's
# folder. A second copy of a newer version, which the first cannot serve, must stop
# configure, saying why. With docsift installed under PREFIX, found by counter's
# FetchContent (FIND_PACKAGE_ARGS), tally's copy must give way to it, though it is in
# another folder, and the installed program make both manuals; with both copies by
# add_subdirectory, docs/cmake.md's find_package at the top must make the installed one
# serve both.
#
#   tests/consumer/superproject.sh PREFIX
set -euo pipefail
prefix=$(realpath "$1")
here=$(cd "$(dirname "$0")" && pwd)
repo=$(cd "$here/../.." && pwd)
# shellcheck source=tests/consumer/common.sh
source "$here/common.sh"

# superproject_copy: the superproject, fresh, in $src, with its two libraries in it.
superproject_copy() {
  rm -rf "$src"
  cp -r "$here/superproject" "$src"
  project_copy "$here" "$src/counter"
  project_copy "$here/tally" "$src/tally"
}
configure() {
  CC=clang CXX=clang++ cmake -S "$src" -B "$build" -G Ninja "-DCMAKE_CXX_FLAGS=$strict_cxx_flags" \
    "${no_installed_docsift[@]}" "$@"
}

for counter_from in fetch subdirectory; do
  echo "== counter's docsift by $counter_from, tally's by add_subdirectory"
  superproject_copy
  build=$work/superproject-$counter_from
  first=$src/counter/third_party/docsift
  [ "$counter_from" = subdirectory ] || first=$src/_deps/docsift-src
  configure -DDOCSIFT_FROM="$counter_from" "${fetch_beside_sources[@]}" >"$work/log" 2>&1 ||
    { cat "$work/log"; fail "configure failed"; }
  log_holds "-- docsift $version in $src/tally/third_party/docsift: not built, docsift $version from $first serves this build"
  cmake --build "$build" >"$work/log" 2>&1 || { cat "$work/log"; fail "the build failed"; }
  cmp "$build/counter/doc/counter.txt" "$here/doc/counter.txt"
  cmp "$build/tally/doc/tally.txt" "$here/tally/doc/tally.txt"
  ctest --test-dir "$build" --output-on-failure >"$work/log" || { cat "$work/log"; fail "a check failed"; }
  log_holds "counter_manual_is_current" "tally_manual_is_current" "100% tests passed, 0 tests failed out of 2"
  echo "ok: one docsift, built clean with clang++ and $strict_cxx_flags, makes both manuals; a plain ctest runs both checks"
done

echo "== docsift installed, found by counter's FetchContent; tally's copy, in another folder, by add_subdirectory"
superproject_copy
build=$work/superproject-installed-first
CC=clang CXX=clang++ cmake -S "$src" -B "$build" -G Ninja "-DCMAKE_CXX_FLAGS=$strict_cxx_flags" \
  -DDOCSIFT_FROM=fetch -DCMAKE_PREFIX_PATH="$prefix" "${fetch_beside_sources[@]}" >"$work/log" 2>&1 ||
  { cat "$work/log"; fail "configure failed"; }
log_holds "-- docsift for the manuals: $prefix/bin/docsift, installed" \
  "-- docsift $version in $src/tally/third_party/docsift: not built, docsift $version from $prefix/bin/docsift serves this build"
[ ! -e "$src/_deps/docsift-src" ] || fail "docsift was fetched although it is installed"
cmake --build "$build" >"$work/log" 2>&1 || { cat "$work/log"; fail "the build failed"; }
[ -z "$(find "$build" -type f -name docsift)" ] || fail "a docsift was built beside the installed one"
cmp "$build/counter/doc/counter.txt" "$here/doc/counter.txt"
cmp "$build/tally/doc/tally.txt" "$here/tally/doc/tally.txt"
ctest --test-dir "$build" --output-on-failure >"$work/log" || { cat "$work/log"; fail "a check failed"; }
log_holds "100% tests passed, 0 tests failed out of 2"
echo "ok: the installed docsift, found in one library's folder, serves the other's too, which builds none, and makes both manuals"

echo "== docsift installed, both libraries' copies by add_subdirectory, with and without the page's find_package at the top"
doc_block docs/cmake.md "# The superproject's CMakeLists.txt, before the libraries' add_subdirectory lines"
for top_line in without with; do
  superproject_copy
  [ "$top_line" = without ] || sed -i "/^add_subdirectory(counter)$/e cat '$block'" "$src/CMakeLists.txt"
  build=$work/superproject-installed-$top_line
  CC=clang CXX=clang++ cmake -S "$src" -B "$build" -G Ninja "-DCMAKE_CXX_FLAGS=$strict_cxx_flags" \
    -DDOCSIFT_FROM=subdirectory -DCMAKE_PREFIX_PATH="$prefix" >"$work/log" 2>&1 ||
    { cat "$work/log"; fail "configure failed, $top_line the page's line"; }
  cmake --build "$build" >/dev/null
  built=$(find "$build" -type f -name docsift)
  if [ "$top_line" = without ]; then
    [ -n "$built" ] || fail "without the page's line a docsift was not built: the check below shows nothing"
    continue
  fi
  grep -qx 'find_package(docsift 1.3 QUIET)' "$src/CMakeLists.txt" || fail "the page's line is not in the superproject"
  for library in counter tally; do
    log_holds "-- docsift $version in $src/$library/third_party/docsift: not built, docsift $version from $prefix/bin/docsift serves this build"
  done
  [ -z "$built" ] || fail "a docsift was built beside the installed one: $built"
  cmp "$build/counter/doc/counter.txt" "$here/doc/counter.txt"
  cmp "$build/tally/doc/tally.txt" "$here/tally/doc/tally.txt"
done
echo "ok: a library's add_subdirectory builds a docsift beside the installed one, unless the superproject finds that first, as the page says; then it serves both"

# Installed, each library's manual goes where its own project puts its documents: counter,
# which names no folders, in share/doc/<its project>; tally in its CMAKE_INSTALL_DOCDIR.
build=$work/superproject-subdirectory
rm -rf "$top/superproject-installed"
cmake --install "$build" --prefix "$top/superproject-installed" >/dev/null
installed=$(cd "$top/superproject-installed" && find . -path ./\*/doc/\* -type f | sort)
[ "$installed" = "$(printf '%s\n' ./share/doc/docsift_consumer/counter.txt \
  ./share/doc/tally/LICENSE ./share/doc/tally/tally.txt)" ] ||
  fail "each library's manual should be in its own project's folder, and the documents are: $installed"
echo "ok: installed, each library's manual is in its own project's folder"

echo "== the same superproject, enabling no testing of its own"
superproject_copy
sed -i '/^enable_testing()$/d' "$src/CMakeLists.txt"
build=$work/superproject-untested
configure -DDOCSIFT_FROM=subdirectory >/dev/null
[ ! -e "$build/CTestTestfile.cmake" ] || fail "docsift enabled testing in the superproject"
for library in counter tally; do
  ctest --test-dir "$build/$library" -N >"$work/log"
  log_holds "${library}_manual_is_current" "Total Tests: 1"
done
echo "ok: testing stays off in the superproject, and each library's check is where its own tests are"

echo "== a second copy of docsift that the first cannot serve"
# Versions that this one's own, as the first copy, cannot serve: another major one, a newer.
major=${version%%.*}
minor=${version#*.}
minor=${minor%%.*}
for wanted in "$((major + 1)).0.0" "$major.$((minor + 1)).0"; do
  superproject_copy
  sed -i "s/^set(docsift_own_version $version)$/set(docsift_own_version $wanted)/" \
    "$src/tally/third_party/docsift/CMakeLists.txt"
  grep -qx "set(docsift_own_version $wanted)" "$src/tally/third_party/docsift/CMakeLists.txt" ||
    fail "the second copy's version was not changed"
  build=$work/superproject-$wanted
  must_fail "docsift $wanted was served by docsift $version" configure -DDOCSIFT_FROM=subdirectory
  log_holds "  here:  $src/tally/third_party/docsift" "  first: $src/counter/third_party/docsift"
  # CMake folds the message's first line where it is long.
  grep -qF "docsift $wanted is needed here, but docsift $version is in this build already:" \
    <<<"$(tr -s ' \n' '  ' <"$work/log")" ||
    { cat "$work/log"; fail "the message does not say which docsift is needed and which is there"; }
done
echo "ok: a copy of docsift of the next major version, or a newer minor one, after $version stops configure, and says why"

doc_blocks_done
