#!/usr/bin/env bash
# The README's Autotools recipe, its configure.ac and Makefile.am word for word, in the
# consumer project: autoreconf, a build in a folder of its own, make distcheck; a build
# from the tarball with no docsift, which needs none until a source changes, and then says
# so; DOCSIFT given to configure; and a source that does not open, which fails the build
# and keeps the last good manual.
#
#   tests/consumer/autotools.sh PREFIX
set -euo pipefail
prefix=$(realpath "$1")
here=$(cd "$(dirname "$0")" && pwd)
repo=$(cd "$here/../.." && pwd)
# shellcheck source=tests/consumer/common.sh
source "$here/common.sh"
export PATH="$prefix/bin:$PATH"

echo "== Autotools"
fresh_copy
cp "$snippets/files/configure.ac" "$snippets/files/Makefile.am" "$src"
(cd "$src" && autoreconf -i) >"$work/log" 2>&1 || { cat "$work/log"; fail "autoreconf failed"; }
# A build folder of its own: the source folder then is "..", which configure takes though
# the path around it holds a blank.
mkdir "$src/_build"
(cd "$src/_build" && ../configure && make) >"$work/log" 2>&1 ||
  { cat "$work/log"; fail "the Autotools build failed"; }
cmp "$src/counter.txt" "$here/doc/counter.txt"
echo "ok: the manual as expected, made in the source tree from a build folder of its own"
(cd "$src/_build" && make distcheck) >"$work/log" 2>&1 || { cat "$work/log"; fail "make distcheck failed"; }
tarball=$src/_build/counter-1.0.tar.gz
grep -qx counter-1.0/counter.txt <<<"$(tar -tzf "$tarball")" || fail "the tarball lacks the manual"
echo "ok: make distcheck passes, and the tarball holds the manual"

# A PATH on which no docsift is found and all else is as it was: each folder that holds
# one (the installed package's /usr/bin, say) stands replaced by links to the rest of it.
without_docsift=""
shadows=0
IFS=: read -ra path_folders <<<"$PATH"
for dir in "${path_folders[@]}"; do
  if [ -x "$dir/docsift" ]; then
    shadows=$((shadows + 1))
    shadow=$top/path-without-docsift/$shadows
    mkdir -p "$shadow"
    for entry in "$dir"/*; do [ "${entry##*/}" = docsift ] || ln -s "$entry" "$shadow/"; done
    dir=$shadow
  fi
  without_docsift+=${without_docsift:+:}$dir
done
unpacked=$top/unpacked
mkdir "$unpacked"
tar -xzf "$tarball" -C "$unpacked"
(cd "$unpacked/counter-1.0" && PATH=$without_docsift && ./configure && make) >"$work/log" 2>&1 ||
  { cat "$work/log"; fail "a build from the tarball without docsift failed"; }
cmp "$unpacked/counter-1.0/counter.txt" "$here/doc/counter.txt"
touch "$unpacked/counter-1.0/counter.c"
must_fail "a build without docsift went on though a source had changed" \
  env PATH="$without_docsift" make -C "$unpacked/counter-1.0"
log_holds "'docsift' is missing on your system"
(cd "$unpacked/counter-1.0" && ./configure DOCSIFT="$prefix/bin/docsift" && make) >"$work/log" 2>&1 ||
  { cat "$work/log"; fail "DOCSIFT given to configure was not taken"; }
cmp "$unpacked/counter-1.0/counter.txt" "$here/doc/counter.txt"
echo "ok: a build from the tarball needs no docsift, says so when a changed source needs it, and takes DOCSIFT"

must_keep_manual "$src/counter.txt" "the Autotools build went on" make -s -C "$src/_build" ../counter.txt
echo "ok: a source that does not open or cannot be read fails the build, and the manual stays"
