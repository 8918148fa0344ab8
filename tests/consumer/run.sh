#!/usr/bin/env bash
# Builds the consumer project's manual with docsift brought in each way the README shows:
# installed under PREFIX and found with find_package, added with add_subdirectory, fetched
# with FetchContent (and, where one is installed, that one preferred), each with the
# Makefile, Ninja and Ninja Multi-Config generators; then with plain make.
# Checks that the README's and docs/cmake.md's blocks are the ones built here; that the
# manual is right and installs; that a rebuild with nothing changed does not run docsift,
# nor does a switch between configurations, and one that changes no section leaves the
# manual alone, time stamp and all; that a stale and a missing committed copy each fail
# their test with a command that, pasted, mends them, in the message the page shows; that
# a failed extraction, a source renamed and one that does not open fail the build and leave
# no manual (make: the last good one), as does a docsift that a signal ends; that docsift
# brought into the build adds nothing else to it; and that docsift's own files committed
# into a project pass git diff --check. meson.sh, autotools.sh, tally.sh, superproject.sh,
# enable_testing.sh and cross.sh build other projects and routes.
#
#   tests/consumer/run.sh PREFIX
set -euo pipefail
prefix=$(realpath "$1")
here=$(cd "$(dirname "$0")" && pwd)
repo=$(cd "$here/../.." && pwd)
# shellcheck source=tests/consumer/common.sh
source "$here/common.sh"

# The page's FetchContent block is the one this project builds when DOCSIFT_FROM is fetch,
# and the README's make recipe is the page's.
project_text=$(cat "$here/CMakeLists.txt" "$here/doc/CMakeLists.txt" | sed 's/^ *//')
doc_block docs/cmake.md "include(FetchContent)"
[[ "$project_text" == *"$(sed 's/^ *//' "$block")"* ]] ||
  { cat "$block"; fail "docs/cmake.md's FetchContent block is not in tests/consumer/CMakeLists.txt"; }
doc_block README.md "# Makefile"
readme_makefile=$block
doc_block docs/autotools-and-make.md "# Makefile"
cmp -s "$readme_makefile" "$block" ||
  fail "the README's make recipe is not the one in docs/autotools-and-make.md"
echo "ok: docs/cmake.md's FetchContent block is the one built here, and the README's make recipe is the page's"

# The characters that break quoting, each in a path quoted as the refresh command quotes
# the build folder: the shell must give the path back as it was.
for text in "it's" 'say "hi"' 'costs $HOME' 'back\slash' "all of ' \" \$ \\ \` at once"; do
  quoted=$(cmake -DTEXT="$text" -P "$here/quote_for_shell.cmake" 2>&1)
  [ "$(sh -c "printf %s $quoted")" = "$text" ] || fail "$text quoted for the shell as $quoted"
done
echo "ok: paths with ', \", \$ and \\ quoted for the shell"

# consumer_with_cmake <how docsift comes in> <generator> [<configure option>...]
consumer_with_cmake() {
  local from=$1 generator=$2
  shift 2
  echo "== CMake, docsift from $from, $generator"
  fresh_copy
  build=$work/build-$from-${generator// /-}
  cmake -S "$src" -B "$build" -G "$generator" -DDOCSIFT_FROM="$from" \
    -DCMAKE_EXPORT_COMPILE_COMMANDS=ON "$@" >/dev/null
  if [ "$from" != package ]; then
    must_fail "the committed manual passed for current before docsift was built" \
      ctest --test-dir "$build" --output-on-failure -R counter_manual_is_current
    log_holds "docsift is not built yet: build the project, then test."
  fi
  cmake --build "$build" >/dev/null
  cmp "$build/doc/counter.txt" "$here/doc/counter.txt"
  cmp "$build/doc/nested/deeper/counter.txt" "$here/doc/counter.txt"
  ctest --test-dir "$build" --output-on-failure -R counter_manual_is_current >/dev/null
  echo "ok: the manual as expected, in a folder of its own too, and the committed copy is current"

  ctest --test-dir "$build" -N | grep -qx 'Total Tests: 1' || fail "docsift added tests"
  if cmake --build "$build" --target help | grep -E '_test|_perftest|_fuzzer|gtest'; then
    fail "docsift added test targets"
  fi
  [ ! -e "$build/CPackConfig.cmake" ] || fail "docsift configured CPack"
  ! grep -q '^CMAKE_BUILD_TYPE:STRING=.' "$build/CMakeCache.txt" || fail "docsift set the build type"
  counter_command=$(grep '"command".*counter\.c\.o' "$build/compile_commands.json") ||
    fail "no compile command for counter.c"
  [[ $counter_command != *-W* ]] || fail "docsift's warning flags reached the project's own code"
  rm -rf "$top/installed"
  cmake --install "$build" --prefix "$top/installed" >/dev/null
  installed=$(cd "$top/installed" && find . -type f | sort)
  [ "$installed" = "$(printf '%s\n' ./share/counter/manuals/counter.txt ./share/doc/docsift_consumer/counter.txt)" ] ||
    fail "the install should hold the two manuals alone, and holds: $installed"
  cmp "$top/installed/share/doc/docsift_consumer/counter.txt" "$build/doc/counter.txt"
  cmp "$top/installed/share/counter/manuals/counter.txt" "$build/doc/counter.txt"
  echo "ok: docsift adds no tests, packages, install rules, build type or flags; the manuals install, in the project's folder or the one DESTINATION names"

  program=$(find "$build" "$src" -type f -name docsift)
  [ -n "$program" ] || program=$prefix/bin/docsift
  builds_nothing "$program" "$generator" cmake --build "$build"
  if [ "$generator" = "Ninja Multi-Config" ]; then
    # Debug is the default, built already: Release, then Debug again, which has nothing to do.
    cmake --build "$build" --config Release >/dev/null
    builds_nothing "$program" "$generator" cmake --build "$build" --config Debug
    echo "ok: a switch between configurations, nothing else changed, runs nothing"
  fi
  manual_time=$(mtime "$build/doc/counter.txt")
  copy_time=$(mtime "$build/doc/counter.copy")
  sleep 1.1 # a new modification time, even where file systems keep whole seconds
  echo 'unsigned counter_unused;' >>"$src/counter.c"
  cmake --build "$build" >/dev/null
  [ "$(mtime "$build/doc/counter.txt")" = "$manual_time" ] || fail "an unchanged manual was written"
  [ "$(mtime "$build/doc/counter.copy")" = "$copy_time" ] || fail "what depends on it was made again"
  echo "ok: nothing runs when nothing changed, and a manual that comes out the same is left alone"

  # A docsift rebuilt or installed again may write another manual: it is made again.
  touch "$program"
  cmake --build "$build" >"$work/log" 2>&1
  log_holds "Extracting the manual counter.txt"
  echo "ok: made again when docsift itself is new"

  sed -i 's/count one up/count one step up/' "$src/counter.c"
  cmake --build "$build" >/dev/null
  grep -q 'count one step up' "$build/doc/counter.txt" || fail "the manual was not made again"
  grep -q 'count one step up' "$build/doc/counter.copy" || fail "what depends on it was not"
  echo "ok: made again after a section changed"

  # The refresh command names the top build folder, quoted, though the manual is in doc/.
  local quoted_build=${build//"'"/"'\"'\"'"}
  local refresh="cmake --build '$quoted_build' --target counter_manual_update"
  must_fail "the committed manual passed for current after a section changed" \
    ctest --test-dir "$build" --output-on-failure -R counter_manual_is_current
  ! grep -F 'CMake Warning' "$work/log" || fail "ctest warned as it read the test"
  log_holds "file: $src/doc/counter.txt" "line 15:" \
    "committed:        counter_step - count one up" \
    "sources:          counter_step - count one step up" "to refresh it: $refresh"
  (cd / && eval "$(sed -n 's/^ *to refresh it: //p' "$work/log")") >/dev/null
  grep -q 'count one step up' "$src/doc/counter.txt" || fail "the update did not refresh it"
  ctest --test-dir "$build" --output-on-failure -R counter_manual_is_current >/dev/null
  echo "ok: a stale committed manual fails its test, and the command it gives refreshes it"

  rm "$src/doc/counter.txt"
  must_fail "a missing committed manual passed for current" \
    ctest --test-dir "$build" --output-on-failure -R counter_manual_is_current
  log_holds "The committed manual is missing." "file: $src/doc/counter.txt" \
    "to create it: $refresh"
  (cd / && eval "$(sed -n 's/^ *to create it: //p' "$work/log")") >/dev/null
  cmp "$src/doc/counter.txt" "$build/doc/counter.txt"
  echo "ok: a missing committed manual fails its test, and the command it gives creates it"

  cmake -S "$src" -B "$build" -DBREAK_MANUAL=ON >/dev/null
  must_fail "the build went on although docsift failed" \
    cmake --build "$build" --target counter_unreadable_manual
  log_holds "docsift failed (exit status 1)." "Error reading /proc/self/mem"
  [ ! -e "$build/doc/unreadable.txt" ] && [ ! -e "$build/doc/unreadable.txt.partial" ]
  must_fail "the build went on although a source did not open" \
    cmake --build "$build" --target counter_folder_manual
  log_holds "docsift failed (exit status 1)." "Could not open $src/"
  [ ! -e "$build/doc/folder.txt" ] && [ ! -e "$build/doc/folder.txt.partial" ]
  echo "ok: a failed extraction and a source that does not open fail the build, leaving no manual"
}

echo "== CMake, the README's project as it stands, docsift installed"
readme_project=$top/readme-cmake
mkdir "$readme_project"
cp "$here/counter.h" "$here/counter.c" "$readme_project"
doc_block README.md "# CMakeLists.txt"
cp "$block" "$readme_project/CMakeLists.txt"
# As the README says to, from the project's top; docsift where the installed one is.
(cd "$readme_project" && export CMAKE_PREFIX_PATH=$prefix && cmake -B build &&
  cmake --build build && cmake --install build --prefix ../readme-cmake-installed) \
  >"$work/log" 2>&1 || { cat "$work/log"; fail "the README's CMake project failed"; }
cmp "$readme_project/build/counter.txt" "$here/doc/counter.txt"
cmp "$top/readme-cmake-installed/share/doc/counter/counter.txt" "$here/doc/counter.txt"
src=$readme_project must_keep_manual "$readme_project/build/counter.txt" "the README's CMake build went on" \
  cmake --build "$readme_project/build" --target counter_manual
echo "ok: the README's CMake project makes its manual and installs it; a source renamed, one that does not open and one that cannot be read each fail the build, and the manual stays"

echo "== CMake, the whole project of docs/cmake.md as it stands, its committed manual made the first time"
fresh_copy
docs_project=$top/docs-project
mkdir -p "$docs_project/doc"
cp "$here/counter.h" "$here/counter.c" "$docs_project"
doc_block docs/cmake.md "# CMakeLists.txt"
cp "$block" "$docs_project/CMakeLists.txt"
doc_block docs/cmake.md "# doc/CMakeLists.txt"
cp "$block" "$docs_project/doc/CMakeLists.txt"
cp -r "$src/third_party" "$docs_project"
# The page's first commands, from the project's top, with no committed manual yet.
doc_block docs/cmake.md "cmake -B build"
(cd "$docs_project" && sh -e "$block" && cmake --install build --prefix ../docs-installed) \
  >"$work/log" 2>&1 || { cat "$work/log"; fail "the first commands of docs/cmake.md failed"; }
log_holds "counter_manual_is_current" "100% tests passed, 0 tests failed out of 1"
cmp "$docs_project/doc/counter.txt" "$here/doc/counter.txt" || fail "the committed manual was not made"
cmp "$docs_project/build/doc/counter.txt" "$here/doc/counter.txt"
cmp "$top/docs-installed/share/doc/counter/counter.txt" "$here/doc/counter.txt"
echo "ok: the page's first commands make the committed manual, build, and pass its test from the top; the manual installs"

# The page's example of a stale manual's message, word for word, but for the project's path.
doc_block docs/cmake.md "The committed manual is not what the sources give."
sed -i 's/count one up/counts one up/' "$docs_project/counter.c"
must_fail "the committed manual passed for current after a section changed" \
  ctest --test-dir "$docs_project/build" --output-on-failure
sed "s|/home/me/counter|$docs_project|" "$block" >"$work/shown"
grep -A "$(($(wc -l <"$block") - 1))" '^  The committed manual is not what the sources give\.$' "$work/log" |
  sed 's/^  //' | diff "$work/shown" - || fail "docs/cmake.md shows another message than the test prints"
sed -i 's/counts one up/count one up/' "$docs_project/counter.c"
echo "ok: a stale committed manual fails its test with the message docs/cmake.md shows"

# The manual's spaces are whitespace errors to git's checks, but for the page's line in
# .gitattributes.
git init -q "$docs_project"
git -C "$docs_project" add doc/counter.txt
must_fail "git diff --check passed a manual with no .gitattributes: the check below shows nothing" \
  git -C "$docs_project" diff --cached --check
doc_block docs/committed-manual.md "# .gitattributes"
cp "$block" "$docs_project/.gitattributes"
git -C "$docs_project" add .gitattributes
git -C "$docs_project" diff --cached --check >"$work/log" 2>&1 ||
  { cat "$work/log"; fail "git diff --check refused the committed manual"; }
echo "ok: with the page's .gitattributes, git diff --check passes the committed manual"

# docsift's own files committed into a project, as the add_subdirectory route has them:
# its .gitattributes says which keep their spaces.
vendored=$top/vendored
mkdir -p "$vendored/third_party/docsift"
tar -xzf "$archive" -C "$vendored/third_party/docsift" --strip-components=1
git init -q "$vendored"
git -C "$vendored" add .
git -C "$vendored" diff --cached --check >"$work/log" 2>&1 ||
  { cat "$work/log"; fail "git diff --check refused docsift's files committed into a project"; }
git -C "$vendored" rm -qf third_party/docsift/.gitattributes
must_fail "git diff --check passed docsift's files without their .gitattributes: the check above shows nothing" \
  git -C "$vendored" diff --cached --check
echo "ok: docsift's files, committed into another project, pass git diff --check"

# Ninja Multi-Config as the one generator of several configurations in one build folder
# here, as Visual Studio and Xcode are: ctest runs without -C all the same.
for generator in "Unix Makefiles" Ninja "Ninja Multi-Config"; do
  consumer_with_cmake package "$generator" -DCMAKE_PREFIX_PATH="$prefix"
  consumer_with_cmake subdirectory "$generator" "${no_installed_docsift[@]}"
  consumer_with_cmake fetch "$generator" "${no_installed_docsift[@]}" "${fetch_beside_sources[@]}"
  [ -d "$src/_deps/docsift-src" ] || fail "docsift was not fetched"
done

echo "== CMake, docsift fetched from an archive with one byte changed"
fresh_copy
one_byte_changed "$src/third_party/docsift-$version.tar.gz"
must_fail "FetchContent took an archive that is not the one its hash names" \
  cmake -S "$src" -B "$work/build-changed-archive" -DDOCSIFT_FROM=fetch "${no_installed_docsift[@]}" \
  "${fetch_beside_sources[@]}"
log_holds "does not match expected value" "expected: '$archive_hash'"
echo "ok: the archive's hash is checked: a changed byte stops configure"

echo "== CMake, docsift fetched, its archive in git in a host whose .gitignore has *.gz"
fresh_copy
echo '*.gz' >"$src/.gitignore"
git init -q "$src"
git -C "$src" add -A
git -C "$src" -c user.name=test -c user.email=test@localhost commit -q -m counter
# What the page warns of: the archive left out, a fresh clone stops at configure.
git clone -q "$src" "$top/clone-without-archive"
must_fail "a clone without the archive configured" cmake -S "$top/clone-without-archive" \
  -B "$work/build-without-archive" -DDOCSIFT_FROM=fetch "${no_installed_docsift[@]}"
# CMake folds the message where the name is long.
grep -qF "File not found: $top/clone-without-archive/third_party/docsift-$version.tar.gz" \
  <<<"$(tr -s ' \n' '  ' <"$work/log")" || { cat "$work/log"; fail "configure did not say the archive was not found"; }
doc_block docs/cmake.md "git check-ignore -v third_party/docsift-$version.tar.gz"
(cd "$src" && sh -e "$block") >"$work/log" 2>&1 || { cat "$work/log"; fail "the page's git lines failed"; }
log_holds ".gitignore:1:*.gz"$'\t'"third_party/docsift-$version.tar.gz"
git -C "$src" -c user.name=test -c user.email=test@localhost commit -q -m "docsift's archive"
git clone -q "$src" "$top/clone-with-archive"
cmake -S "$top/clone-with-archive" -B "$work/build-with-archive" -DDOCSIFT_FROM=fetch \
  "${no_installed_docsift[@]}" >"$work/log" 2>&1 || { cat "$work/log"; fail "a clone with the archive did not configure"; }
cmake --build "$work/build-with-archive" >/dev/null
cmp "$work/build-with-archive/doc/counter.txt" "$here/doc/counter.txt"
echo "ok: with *.gz ignored, a clone lacks the archive and configure stops; the page's lines name the rule and commit it, and a clone builds"

echo "== find_package: a 32-bit project finds the program; versions as SameMajorVersion says"
mkdir -p "$work/find/docsift"
tar -xzf "$archive" -C "$work/find/docsift" --strip-components=1
cat >"$work/find/CMakeLists.txt" <<'END'
cmake_minimum_required(VERSION 3.25)
project(find_docsift LANGUAGES NONE)
set(CMAKE_SIZEOF_VOID_P ${POINTER_SIZE})
if(FROM STREQUAL "subdirectory")
  add_subdirectory(docsift)
  find_package(docsift ${WANTED} REQUIRED)
else()
  # Only the docsift under test: one installed on this machine would be found where this
  # one is refused, and hide the fault.
  find_package(docsift ${WANTED} REQUIRED NO_DEFAULT_PATH PATHS ${PREFIX})
endif()
message(STATUS "docsift_VERSION: ${docsift_VERSION}")
END
# Versions about this one, X.Y.Z or X.Y.Z-dev, which CMake takes for X.Y.Z, as
# docs/cmake.md says: X.Y.Z itself, its own major and minor, and its major alone,
# accepted, docsift_VERSION saying the version as it stands; an older major, the next
# minor and the next major refused.
major=${version%%.*}
minor=${version#*.}
minor=${minor%%.*}
for from in package subdirectory; do
  hidden=()
  [ "$from" = package ] || hidden=("${no_installed_docsift[@]}")
  for wanted in "8 ${version%-dev} found" "4 $major.$minor found" "8 $major.0.0 found" "4 $((major - 1)).9 refused" \
    "8 $major.$((minor + 1)) refused" "4 $((major + 1)).0 refused"; do
    read -r pointer_size wanted_version outcome <<<"$wanted"
    rm -rf "$work/find/build"
    if cmake -S "$work/find" -B "$work/find/build" -DFROM="$from" -DPREFIX="$prefix" \
      "${hidden[@]}" -DPOINTER_SIZE="$pointer_size" -DWANTED="$wanted_version" \
      >"$work/log" 2>&1; then
      got=found
    else
      got=refused
    fi
    [ "$got" = "$outcome" ] ||
      { cat "$work/log"; fail "find_package(docsift $wanted_version) with $pointer_size-byte pointers, from $from: $got"; }
    [ "$got" = refused ] || log_holds "-- docsift_VERSION: $version"
  done
done
echo "ok: docsift $version found from a 32-bit project, ${version%-dev}, $major.$minor and $major.0.0 accepted, docsift_VERSION $version, $((major - 1)).9, $major.$((minor + 1)) and $((major + 1)).0 refused, installed and as a subfolder"

echo "== the run script, with a docsift that a signal ends after it wrote part of a manual"
killed=$top/killed-docsift
printf '#!/bin/sh\nprintf "     Function: reset\\n"\nkill -%s $$\n' KILL >"$killed"
chmod +x "$killed"
touch "$work/a.c"
must_fail "a docsift killed by a signal passed for a manual made" \
  cmake -DDOCSIFT="$killed" -DOUTPUT="$work/killed.txt" -P "$prefix/lib/cmake/docsift/docsiftRun.cmake" -- "$work/a.c"
log_holds "docsift did not finish"
[ ! -e "$work/killed.txt" ] && [ ! -e "$work/killed.txt.partial" ] || fail "the partial manual was kept"
printf '     Function: reset\n' >"$work/killed-committed.txt"
must_fail "a docsift killed by a signal passed a committed manual of what it wrote for current" \
  cmake -DDOCSIFT="$killed" -DCOMMITTED="$work/killed-committed.txt" -DREFRESH=none \
  -P "$prefix/lib/cmake/docsift/docsiftRun.cmake" -- "$work/a.c"
log_holds "docsift did not finish"
echo "ok: a docsift that a signal ends fails the run script, which keeps none of what it wrote"

echo "== docsift_add_manual called wrongly"
mkdir "$work/wrong"
touch "$work/wrong/a.c"
usage="usage: docsift_add_manual(<name> OUTPUT <file> SOURCES <file>... [COMMITTED <file>] [INSTALL [DESTINATION <folder>]])"
while IFS='|' read -r what call; do
  printf '%s\n' "cmake_minimum_required(VERSION 3.25)" "project(wrong LANGUAGES NONE)" \
    "find_package(docsift 1.1 REQUIRED NO_DEFAULT_PATH PATHS $prefix)" \
    "docsift_add_manual($call)" >"$work/wrong/CMakeLists.txt"
  rm -rf "$work/wrong/build"
  must_fail "docsift_add_manual($call) passed: $what" cmake -S "$work/wrong" -B "$work/wrong/build"
  # CMake folds the message over lines.
  tr -s ' \n' '  ' <"$work/log" | grep -qF "$usage" || { cat "$work/log"; fail "no usage for $what"; }
done <<'END'
DESTINATION without INSTALL|wrong_manual OUTPUT a.txt SOURCES a.c DESTINATION share/wrong
no OUTPUT|wrong_manual SOURCES a.c
no SOURCES|wrong_manual OUTPUT a.txt
an unknown word|wrong_manual INSTAL OUTPUT a.txt SOURCES a.c
no name|OUTPUT a.txt SOURCES a.c
END
echo "ok: DESTINATION without INSTALL, no OUTPUT, no SOURCES, an unknown word and no name each stop configure with the usage"

echo "== CMake, docsift fetched unless installed, and installed"
fresh_copy
build=$work/build-prefer-installed
cmake -S "$src" -B "$build" -G Ninja -DDOCSIFT_FROM=fetch -DCMAKE_PREFIX_PATH="$prefix" >/dev/null
cmake --build "$build" >/dev/null
cmp "$build/doc/counter.txt" "$here/doc/counter.txt"
[ ! -e "$build/_deps/docsift-src" ] || fail "docsift was fetched although it is installed"
echo "ok: the installed docsift makes the manual, and nothing is fetched"

export PATH="$prefix/bin:$PATH"

echo "== make, the README's Makefile as it stands"
fresh_copy
cp "$readme_makefile" "$src/Makefile"
make -s -C "$src"
cmp "$src/counter.txt" "$here/doc/counter.txt"
echo "ok: the manual as expected"
must_keep_manual "$src/counter.txt" "make went on" make -s -C "$src"
echo "ok: a source renamed, one that does not open and one that cannot be read each fail the build, and the manual stays"

echo "== make, the page's Makefile for a committed manual"
doc_block docs/autotools-and-make.md "# Makefile, with the manual committed"
fresh_copy
cp "$block" "$src/Makefile"
without_docsift=$(path_without_docsift)
# As a fresh clone may give it: older than its sources.
touch -d '-1 minute' "$src/doc/counter.txt"
PATH=$without_docsift make -C "$src" >"$work/log" 2>&1 || { cat "$work/log"; fail "make without docsift failed"; }
log_holds "doc/counter.txt as committed: docsift, which would make it again, is not found"
cmp "$src/doc/counter.txt" "$here/doc/counter.txt" || fail "make without docsift changed the committed manual"
rm "$src/doc/counter.txt"
must_fail "make without docsift went on with no manual" env PATH="$without_docsift" make -C "$src"
log_holds "doc/counter.txt is missing, and only docsift makes it: install docsift 1.1 or later"
PATH=$without_docsift make -s -C "$src" DOCSIFT="$prefix/bin/docsift" >/dev/null
cmp "$src/doc/counter.txt" "$here/doc/counter.txt"
touch -d '-1 minute' "$src/doc/counter.txt"
DOCSIFT=$prefix/bin/docsift PATH=$without_docsift make -s -C "$src" >/dev/null
[ ! "$src/doc/counter.txt" -ot "$src/counter.c" ] || fail "make did not take DOCSIFT from the environment"
touch -d '-1 minute' "$src/doc/counter.txt"
make -s -C "$src" >/dev/null
[ ! "$src/doc/counter.txt" -ot "$src/counter.c" ] || fail "make with docsift did not make the manual again"
cmp "$src/doc/counter.txt" "$here/doc/counter.txt"
must_keep_manual "$src/doc/counter.txt" "make went on" make -s -C "$src"
echo "ok: without docsift the committed manual is used, older than its sources or not, and a missing one named; with docsift (on PATH, DOCSIFT= or DOCSIFT in the environment) it is made again, and a source that does not open fails the build and keeps it"

doc_blocks_done
