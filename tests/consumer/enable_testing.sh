#!/usr/bin/env bash
# Projects that enable testing in different places, or not at all, each with two manuals
# made by an installed docsift: the checks of committed manuals must be in a plain ctest
# from the top build folder wherever testing is enabled (before or after the folder that
# declares them, at the top or in that folder), and pass there; where it is never enabled,
# configure says so in one line naming the manuals; and where no manual is committed, it
# says nothing.
#
#   tests/consumer/enable_testing.sh PREFIX
set -euo pipefail
prefix=$(realpath "$1")
here=$(cd "$(dirname "$0")" && pwd)
repo=$(cd "$here/../.." && pwd)
# shellcheck source=tests/consumer/common.sh
source "$here/common.sh"

mkdir -p "$src/doc"
cp "$here/counter.h" "$here/counter.c" "$src/doc"
"$prefix/bin/docsift" "$src/doc/counter.h" "$src/doc/counter.c" >"$src/doc/counter.txt"
cp "$src/doc/counter.txt" "$src/doc/second.txt"
line="-- docsift: testing is not enabled, so no test checks that the committed manual is current (doc/counter.txt, doc/second.txt): enable_testing() or include(CTest) adds one"

# <where testing is enabled>|<at the top, before doc/>|<at the top, after doc/ (\n for a
# new line)>|<in doc/, after the manuals>|<the checks that a plain ctest runs>
while IFS='|' read -r case before after in_doc tests; do
  echo "== testing enabled $case"
  after=$(printf '%b' "$after")
  cat >"$src/CMakeLists.txt" <<END
cmake_minimum_required(VERSION 3.25)
project(layout NONE)
$before
add_subdirectory(doc)
$after
END
  committed=yes
  [ "$case" != "nowhere, no manual committed" ] || committed=no
  committed_as() { [ $committed = no ] || echo "COMMITTED $1"; }
  cat >"$src/doc/CMakeLists.txt" <<END
find_package(docsift 1.1 REQUIRED)
docsift_add_manual(counter_manual OUTPUT counter.txt SOURCES counter.h counter.c
                   $(committed_as counter.txt))
docsift_add_manual(counter_second_manual OUTPUT second.txt SOURCES counter.h counter.c
                   $(committed_as second.txt))
$in_doc
END
  build=$work/layout
  rm -rf "$build"
  cmake -S "$src" -B "$build" -DCMAKE_PREFIX_PATH="$prefix" >"$work/log" 2>&1 ||
    { cat "$work/log"; fail "configure failed"; }
  said=$(grep -cF -- "$line" "$work/log" || true)
  (cd "$build" && ctest) >"$work/ctest-log" 2>&1 || { cat "$work/ctest-log"; fail "a check failed"; }
  if [ "$tests" = 0 ]; then
    ! grep -q 'Test *#' "$work/ctest-log" || { cat "$work/ctest-log"; fail "tests were found"; }
    if [ $committed = yes ]; then
      [ "$said" = 1 ] || { cat "$work/log"; fail "configure did not say once that the manuals go unchecked"; }
    else
      ! grep -q 'docsift: testing' "$work/log" || { cat "$work/log"; fail "configure spoke of testing with no manual committed"; }
    fi
  else
    [ "$said" = 0 ] || { cat "$work/log"; fail "configure said testing is off"; }
    grep -q "100% tests passed, 0 tests failed out of $tests$" "$work/ctest-log" ||
      { cat "$work/ctest-log"; fail "a plain ctest did not run the $tests checks"; }
  fi
  echo "ok: a plain ctest runs $tests checks, and configure says what it should"
done <<'END'
at the top, before doc/|enable_testing()|||2
at the top, after doc/||enable_testing()||2
by include(CTest), after doc/||include(CTest)||2
in doc/, after the manuals|||enable_testing()|2
under an option that is off||option(LAYOUT_TESTS "Tests" OFF)\nif(LAYOUT_TESTS)\nenable_testing()\nendif()||0
nowhere||||0
nowhere, no manual committed||||0
END
