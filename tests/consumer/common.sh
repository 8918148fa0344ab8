# Shared by the consumer tests, which source it after setting `here` (this folder) and
# `repo` (docsift's sources): a work folder, docsift's sources as a release archive, a fresh
# copy of the project, and checks of what a command printed.
top=$(mktemp -d)
trap 'rm -rf "$top"' EXIT
# Builds go where a space and an apostrophe are in the path, so that a command the helper
# prints works only if it is quoted right. The project's sources have a space in theirs but
# no apostrophe: Ninja takes an apostrophe in the compiler's list of what an object depends
# on for the end of a name, and then builds everything again on every build.
work="$top/the team's builds"
src="$top/the project"
mkdir "$work"
# So FetchContent puts what it fetches, and builds it, beside the sources.
fetch_beside_sources=("-DFETCHCONTENT_BASE_DIR=$src/_deps")

fail() {
  echo "FAILED: $*"
  exit 1
}

# docsift's sources as the release's archive, as the recipes take them: the one the target
# dist made, where DOCSIFT_ARCHIVE names it (CI), else one of the tree as it stands here,
# changes not committed and all. Its hash stands where the recipes say <hash>.
version=$(sed -n 's/^set(docsift_own_version \(.*\))$/\1/p' "$repo/CMakeLists.txt")
[ -n "$version" ] || fail "no version in CMakeLists.txt"
archive="$top/docsift-$version.tar.gz"
if [ -n "${DOCSIFT_ARCHIVE:-}" ]; then
  cp "$DOCSIFT_ARCHIVE" "$archive"
else
  tar -C "$repo" --exclude=./build --exclude=./out --exclude=./.git --exclude=./.ci/zig/node_modules \
    --transform "s,^\\.,docsift-$version," -czf "$archive" .
fi
archive_hash=$(sha256sum "$archive" | cut -d' ' -f1)
# with_hash <file>: the recipe in it given the archive's hash.
with_hash() { sed -i "s/<hash>/$archive_hash/" "$1"; }
# one_byte_changed <file>: the byte in its middle made another.
one_byte_changed() {
  local at byte
  at=$(($(stat -c %s "$1") / 2))
  byte=$(od -A n -t u1 -j "$at" -N 1 "$1" | tr -d ' ')
  printf "\\$(printf %03o $(((byte + 1) % 256)))" | dd of="$1" bs=1 seek="$at" conv=notrunc status=none
  [ "$(sha256sum "$1" | cut -d' ' -f1)" != "$archive_hash" ] || fail "the archive did not change"
}

# The documents' blocks, each taken as it stands with doc_block, which holds the script to
# its rows in tests/docs/blocks; each script ends with doc_blocks_done.
docs_top=$repo
doc_runner=tests/consumer/${0##*/}
doc_blocks_dir=$top/blocks
# shellcheck source=tests/docs/blocks.sh
source "$repo/tests/docs/blocks.sh"

# project_copy <project> <folder>: a fresh copy of a project, so that each build starts from
# the committed files, with docsift's sources where the README's snippets look for them.
project_copy() {
  rm -rf "$2"
  cp -r "$1" "$2"
  [ ! -f "$2/CMakeLists.txt" ] || with_hash "$2/CMakeLists.txt"
  mkdir -p "$2/third_party/docsift"
  cp "$archive" "$2/third_party/"
  tar -xzf "$archive" -C "$2/third_party/docsift" --strip-components=1
}
# docsift_repository <folder>: docsift's files as they stand here, committed in a git
# repository of their own, as the hook's repo: names one.
docsift_repository() {
  mkdir "$1"
  tar -xzf "$archive" -C "$1" --strip-components=1
  git init -q "$1"
  git -C "$1" add .
  git -C "$1" commit -q -m docsift
}
# The project of this folder, fresh, in $src.
fresh_copy() { project_copy "$here" "$src"; }

# With the root of every package search moved to where nothing is, no installed docsift can
# be found, wherever one is: FetchContent has to fetch.
no_installed_docsift=(-DCMAKE_FIND_ROOT_PATH=/nonexistent -DCMAKE_FIND_ROOT_PATH_MODE_PACKAGE=ONLY)

# Warnings that projects commonly build with, as errors: docsift's sources must pass them
# when a project brings docsift in.
strict_cxx_flags="-Wall -Wextra -Wpedantic -Wshadow -Wconversion -Wsign-conversion \
-Wold-style-cast -Wcast-qual -Wundef -Wnon-virtual-dtor -Wzero-as-null-pointer-constant -Werror"

mtime() { stat -c %Y.%y "$1"; }

# The processor a program is built for, as its ELF header names it, and this machine's.
machine() { readelf -h "$1" | sed -n 's/^ *Machine: *//p'; }
this_machine=$(machine "$(command -v cmake)")

# must_fail <what it means if it passes> <command>...: runs it, its output in the log.
must_fail() {
  local meaning=$1
  shift
  if "$@" >"$work/log" 2>&1; then
    cat "$work/log"
    fail "$meaning"
  fi
}

# The log holds each of these texts.
log_holds() {
  local wanted
  for wanted in "$@"; do
    grep -qF -- "$wanted" "$work/log" || { cat "$work/log"; fail "the message lacks: $wanted"; }
  done
}

# The log has a line that matches this pattern.
log_matches() {
  grep -qE -- "$1" "$work/log" || { cat "$work/log"; fail "no message matches: $1"; }
}

# builds_nothing <the docsift that makes the manual> <generator> <build command>...: a build
# with nothing changed does nothing. The docsift is made unrunnable (its mode changes, not
# its time), so a build that runs it fails; and Ninja, which says so when it has nothing to
# do, must say nothing else (a program built again would pass the first check with a fresh
# mode).
builds_nothing() {
  local program=$1 generator=$2
  shift 2
  chmod a-x "$program"
  if ! "$@" >"$work/log" 2>&1; then
    chmod a+x "$program"
    cat "$work/log"
    fail "a rebuild with nothing changed ran docsift"
  fi
  chmod a+x "$program"
  [[ $generator != Ninja* ]] ||
    [ "$(grep -v '^ninja: Entering directory' "$work/log")" = "ninja: no work to do." ] ||
    { cat "$work/log"; fail "a rebuild with nothing changed did work"; }
}

# must_keep_manual <manual> <what it means if it passes> <command>...: with counter.c
# renamed, the build fails, names it (docsift, the build tool or the compiler, whichever
# comes first) and leaves the last good manual as it was; with a folder in place of
# counter.c, and then with a source that cannot be read, the build fails, shows docsift's
# message, and leaves the manual.
must_keep_manual() {
  local manual=$1 meaning=$2
  shift 2
  mv "$src/counter.c" "$src/counter-renamed.c"
  must_fail "$meaning (a source renamed)" "$@"
  log_matches "Could not open (.*/)?counter\.c$|counter\.c', needed by .*missing and no known rule to make it|No rule to make target '[^']*counter\.c'|counter\.c: No such file or directory"
  cmp "$manual" "$here/doc/counter.txt" || fail "the last good manual was not kept"
  mv "$src/counter-renamed.c" "$src/counter.c"
  rm "$src/counter.c"
  mkdir "$src/counter.c"
  must_fail "$meaning (a folder in place of a source)" "$@"
  log_matches "^ *Could not open (.*/)?counter\.c$"
  cmp "$manual" "$here/doc/counter.txt" || fail "the last good manual was not kept"
  rmdir "$src/counter.c"
  ln -s /proc/self/mem "$src/counter.c"
  must_fail "$meaning (a source that cannot be read)" "$@"
  log_matches "^ *\*\*\* Error reading (.*/)?counter\.c\.  Exiting\.$"
  cmp "$manual" "$here/doc/counter.txt" || fail "the last good manual was not kept"
  [ ! -e "$manual.tmp" ] || fail "a partial manual was left behind"
}

# The PATH, with no docsift (nor docsift-manual, which comes with it) to be found on it and
# all else as it was: each folder that holds one (the installed package's /usr/bin, say)
# stands replaced by links to the rest of it.
path_without_docsift() {
  local path="" shadows=0 dir entry shadow
  local -a folders
  IFS=: read -ra folders <<<"$PATH"
  for dir in "${folders[@]}"; do
    if [ -x "$dir/docsift" ]; then
      shadows=$((shadows + 1))
      shadow=$top/path-without-docsift/$shadows
      rm -rf "$shadow"
      mkdir -p "$shadow"
      for entry in "$dir"/*; do
        case ${entry##*/} in docsift | docsift-manual) ;; *) ln -s "$entry" "$shadow/" ;; esac
      done
      dir=$shadow
    fi
    path+=${path:+:}$dir
  done
  echo "$path"
}
