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

# docsift's sources as a release archive, as the README's FetchContent snippet takes them.
archive="$top/docsift-1.0.0.tar.gz"
tar -C "$repo" --exclude=./build --exclude=./out --exclude=./.git --exclude=./.ci/zig/node_modules \
  --transform 's,^\.,docsift-1.0.0,' -czf "$archive" .

# A fresh copy of the project, so that each build starts from the committed files, with
# docsift's sources where the README's snippets look for them.
fresh_copy() {
  rm -rf "$src"
  cp -r "$here" "$src"
  mkdir -p "$src/third_party/docsift"
  cp "$archive" "$src/third_party/"
  tar -xzf "$archive" -C "$src/third_party/docsift" --strip-components=1
}

mtime() { stat -c %Y.%y "$1"; }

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
  for wanted in "$@"; do
    grep -qF -- "$wanted" "$work/log" || { cat "$work/log"; fail "the message lacks: $wanted"; }
  done
}

# The log has a line that matches this pattern.
log_matches() {
  grep -qE -- "$1" "$work/log" || { cat "$work/log"; fail "no message matches: $1"; }
}

# builds_nothing <build folder> <the docsift that makes its manual> <generator> [<command>...]:
# a build with nothing changed, run behind the command if one is given, does nothing. The
# docsift is made unrunnable (its mode changes, not its time), so a build that runs it fails;
# and Ninja, which says so when it has nothing to do, must say nothing else (a program built
# again would pass the first check with a fresh mode).
builds_nothing() {
  local build=$1 program=$2 generator=$3
  shift 3
  chmod a-x "$program"
  if ! "$@" cmake --build "$build" >"$work/log" 2>&1; then
    chmod a+x "$program"
    cat "$work/log"
    fail "a rebuild with nothing changed ran docsift"
  fi
  chmod a+x "$program"
  [[ $generator != Ninja* ]] || [ "$(cat "$work/log")" = "ninja: no work to do." ] ||
    { cat "$work/log"; fail "a rebuild with nothing changed did work"; }
}
