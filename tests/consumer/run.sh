#!/usr/bin/env bash
# Builds the consumer project against docsift installed under PREFIX and checks its manual:
# made right, made again when a source changes, and a failed extraction fails the build.
#
#   tests/consumer/run.sh PREFIX
set -euo pipefail
prefix=$(realpath "$1")
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp -r "$here" "$work/src"
build=$work/build

cmake -S "$work/src" -B "$build" -DCMAKE_PREFIX_PATH="$prefix" >/dev/null
cmake --build "$build"
cmp "$build/counter.txt" "$here/expected.txt"
echo "ok: the manual as expected"

sleep 1  # a new modification time, even on file systems that keep whole seconds
sed -i 's/count one up/count one step up/' "$work/src/counter.c"
cmake --build "$build"
grep -q 'count one step up' "$build/counter.txt"
echo "ok: made again after a source changed"

cmake -S "$work/src" -B "$build" -DBREAK_MANUAL=ON >/dev/null
if cmake --build "$build" --target broken_manual >"$work/log" 2>&1; then
  cat "$work/log"
  echo "FAILED: the build went on although docsift failed"
  exit 1
fi
grep -q 'Error reading /proc/self/mem' "$work/log"
[ ! -e "$build/broken.txt" ] && [ ! -e "$build/broken.txt.partial" ]
echo "ok: a failed extraction fails the build and leaves no manual"
