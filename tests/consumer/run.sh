#!/usr/bin/env bash
# Builds the consumer project's manual against docsift installed under PREFIX: with the
# CMake package (Makefile and Ninja generators), with plain make and with Meson. Checks
# that the manual is right, is made again after a section changes but left alone (time
# stamp and all) when it comes out the same, that the committed copy is tested and
# refreshed, and that a failed extraction fails the build and leaves no manual behind.
#
#   tests/consumer/run.sh PREFIX
set -euo pipefail
prefix=$(realpath "$1")
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export PATH="$prefix/bin:$PATH"

fail() {
  echo "FAILED: $*"
  exit 1
}

# A fresh copy of the project, so that each build system starts from the committed files.
fresh_copy() {
  rm -rf "$work/src"
  cp -r "$here" "$work/src"
}

mtime() { stat -c %Y.%y "$1"; }

for generator in "Unix Makefiles" Ninja; do
  echo "== CMake, $generator"
  fresh_copy
  build=$work/build-${generator// /-}
  cmake -S "$work/src" -B "$build" -G "$generator" -DCMAKE_PREFIX_PATH="$prefix" >/dev/null
  cmake --build "$build" >/dev/null
  cmp "$build/counter.txt" "$here/counter.txt"
  (cd "$build" && ctest --output-on-failure -R manual_is_current >/dev/null)
  echo "ok: the manual as expected, and the committed copy is current"

  manual_time=$(mtime "$build/counter.txt")
  copy_time=$(mtime "$build/counter.copy")
  sleep 1.1  # a new modification time, even where file systems keep whole seconds
  echo 'unsigned counter_unused;' >>"$work/src/counter.c"
  cmake --build "$build" >/dev/null
  [ "$(mtime "$build/counter.txt")" = "$manual_time" ] || fail "an unchanged manual was written"
  [ "$(mtime "$build/counter.copy")" = "$copy_time" ] || fail "what depends on it was made again"
  echo "ok: a manual that comes out the same is left alone, and so is what depends on it"

  sed -i 's/count one up/count one step up/' "$work/src/counter.c"
  cmake --build "$build" >/dev/null
  grep -q 'count one step up' "$build/counter.txt" || fail "the manual was not made again"
  grep -q 'count one step up' "$build/counter.copy" || fail "what depends on it was not"
  echo "ok: made again after a section changed"

  if (cd "$build" && ctest --output-on-failure -R manual_is_current >"$work/log" 2>&1); then
    cat "$work/log"
    fail "the committed manual passed for current after a section changed"
  fi
  for wanted in "file: $work/src/counter.txt" "line 15:" \
    "committed:        counter_step - count one up" \
    "sources:          counter_step - count one step up" \
    "to refresh it: cmake --build $build --target manual_update"; do
    grep -qF -- "$wanted" "$work/log" || { cat "$work/log"; fail "the message lacks: $wanted"; }
  done
  echo "ok: the committed manual fails its test, saying where and how to refresh it"

  cmake --build "$build" --target manual_update >/dev/null
  grep -q 'count one step up' "$work/src/counter.txt" || fail "the update did not refresh it"
  (cd "$build" && ctest --output-on-failure -R manual_is_current >/dev/null)
  echo "ok: the update refreshes it, and the test passes again"

  cmake -S "$work/src" -B "$build" -DBREAK_MANUAL=ON >/dev/null
  if cmake --build "$build" --target broken_manual >"$work/log" 2>&1; then
    cat "$work/log"
    fail "the build went on although docsift failed"
  fi
  grep -q 'Error reading /proc/self/mem' "$work/log"
  [ ! -e "$build/broken.txt" ] && [ ! -e "$build/broken.txt.partial" ]
  echo "ok: a failed extraction fails the build and leaves no manual"
done

echo "== make"
fresh_copy
make -s -C "$work/src"
cmp "$work/src/counter.txt" "$here/counter.txt"
echo "ok: the manual as expected"
rm "$work/src/counter.txt"
if make -s -C "$work/src" SOURCES="counter.h /proc/self/mem" >"$work/log" 2>&1; then
  cat "$work/log"
  fail "make went on although docsift failed"
fi
grep -q 'Error reading /proc/self/mem' "$work/log"
[ ! -e "$work/src/counter.txt" ] && [ ! -e "$work/src/counter.txt.tmp" ]
echo "ok: a failed extraction fails the build and leaves no manual"

echo "== Meson"
fresh_copy
meson setup "$work/meson" "$work/src" >/dev/null
meson compile -C "$work/meson" >/dev/null
cmp "$work/meson/counter.txt" "$here/counter.txt"
echo "ok: the manual as expected"
meson setup "$work/meson-broken" "$work/src" -Dbreak_manual=true >/dev/null
if meson compile -C "$work/meson-broken" >"$work/log" 2>&1; then
  cat "$work/log"
  fail "Meson went on although docsift failed"
fi
grep -q 'Error reading /proc/self/mem' "$work/log"
[ ! -e "$work/meson-broken/counter.txt" ]
echo "ok: a failed extraction fails the build and leaves no manual"
