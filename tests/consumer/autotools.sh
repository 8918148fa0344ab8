#!/usr/bin/env bash
# The Autotools recipe of docs/autotools-and-make.md, its configure.ac and Makefile.am word
# for word, in the consumer project, which builds with CMake too: autoreconf, a build in a folder of its
# own, make distcheck; a build from the tarball with no docsift, which needs none until a
# source changes, and then says so; DOCSIFT given to configure; the tarball built with
# CMake as well; a build from a git checkout with the manual committed and no docsift; a
# source renamed and one that does not open, which fail the build and keep the last good
# manual; and a project with an EXTRA_DIST of its own, which the page's lines add to.
#
#   tests/consumer/autotools.sh PREFIX
set -euo pipefail
prefix=$(realpath "$1")
here=$(cd "$(dirname "$0")" && pwd)
repo=$(cd "$here/../.." && pwd)
# shellcheck source=tests/consumer/common.sh
source "$here/common.sh"
export PATH="$prefix/bin:$PATH"

without_docsift=$(path_without_docsift)

# The page's configure.ac, and its Makefile.am with the lines for a project that builds with
# CMake too, which this one does; the README's lines are the page's.
doc_block docs/autotools-and-make.md "# configure.ac"
configure_ac=$block
doc_block docs/autotools-and-make.md "# Makefile.am"
makefile_am=$top/Makefile.am
cp "$block" "$makefile_am"
doc_block docs/autotools-and-make.md "# Makefile.am, in a project that builds with CMake too"
cat "$block" >>"$makefile_am"
doc_block README.md "# Makefile.am, the manual's lines"
[[ "$(cat "$makefile_am")" == *"$(tail -n +2 "$block")"* ]] ||
  fail "the README's Makefile.am lines are not in docs/autotools-and-make.md's Makefile.am"

echo "== Autotools"
fresh_copy
cp "$configure_ac" "$src/configure.ac"
cp "$makefile_am" "$src/Makefile.am"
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

unpacked=$top/unpacked
mkdir "$unpacked"
tar -xzf "$tarball" -C "$unpacked"
from_tarball=$unpacked/counter-1.0
# What the page says of the time stamps: the manual's, to the second, is its own, no
# older than its sources' (make dist made the manual after them), and tar keeps no finer.
for file in counter.txt counter.c counter.h; do
  [ "$(stat -c %Y "$from_tarball/$file")" = "$(stat -c %Y "$src/$file")" ] ||
    fail "the tarball's $file has another time stamp than the source tree's"
  [ "$(stat -c %y "$from_tarball/$file" | cut -d. -f2 | cut -c1-9)" = 000000000 ] ||
    fail "the tarball's $file has a time finer than a second"
done
[ ! "$from_tarball/counter.txt" -ot "$from_tarball/counter.c" ] || fail "the tarball's manual is older than a source"
(cd "$from_tarball" && PATH=$without_docsift && ./configure && make) >"$work/log" 2>&1 ||
  { cat "$work/log"; fail "a build from the tarball without docsift failed"; }
cmp "$from_tarball/counter.txt" "$here/doc/counter.txt"
echo "ok: the tarball keeps each file's time stamp to the second, and a build from it needs no docsift"

cmake -S "$from_tarball" -B "$work/cmake-from-tarball" -DDOCSIFT_FROM=subdirectory >/dev/null
cmake --build "$work/cmake-from-tarball" >/dev/null
ctest --test-dir "$work/cmake-from-tarball" --output-on-failure >"$work/log" ||
  { cat "$work/log"; fail "the committed manual's check failed in a build from the tarball"; }
echo "ok: with EXTRA_DIST, the tarball builds with CMake as well, and its committed manual is current"

touch "$from_tarball/counter.c"
must_fail "a build without docsift went on though a source had changed" \
  env PATH="$without_docsift" make -C "$from_tarball"
log_holds "'docsift' is missing on your system"
(cd "$from_tarball" && ./configure DOCSIFT="$prefix/bin/docsift" && make) >"$work/log" 2>&1 ||
  { cat "$work/log"; fail "DOCSIFT given to configure was not taken"; }
cmp "$from_tarball/counter.txt" "$here/doc/counter.txt"
echo "ok: a changed source needs docsift, which the build says, and configure takes DOCSIFT"

# The project committed as the page says, manual and all, then cloned: git gives each
# file the time it wrote it, in the order of the paths.
committed=$top/committed
clone=$top/clone
git init -q "$committed"
cp -r "$here/counter.c" "$here/counter.h" "$src/counter.txt" "$src/configure.ac" "$src/Makefile.am" \
  "$src/CMakeLists.txt" "$src/doc" "$src/third_party" "$committed"
git -C "$committed" add .
git -C "$committed" -c user.name=test -c user.email=test@localhost commit -q -m counter
git clone -q "$committed" "$clone"
(cd "$clone" && PATH=$without_docsift && autoreconf -i && ./configure && make) >"$work/log" 2>&1 ||
  { cat "$work/log"; fail "a build from a git checkout without docsift failed"; }
git -C "$clone" diff --quiet || fail "a build from a git checkout changed the committed manual"
echo "ok: a build from a git checkout with the manual committed needs no docsift"

must_keep_manual "$src/counter.txt" "the Autotools build went on" make -s -C "$src/_build" ../counter.txt
echo "ok: a source renamed, one that does not open and one that cannot be read each fail the build, and the manual stays"

# A project with files of its own in EXTRA_DIST keeps them in its tarball beside the CMake
# files that the page's lines add.
echo "== Autotools, a project with an EXTRA_DIST of its own"
fresh_copy
cp "$configure_ac" "$src/configure.ac"
sed 's/^EXTRA_DIST =$/EXTRA_DIST = NOTES/' "$makefile_am" >"$src/Makefile.am"
grep -qx 'EXTRA_DIST = NOTES' "$src/Makefile.am" || fail "the page's Makefile.am has no EXTRA_DIST = line"
echo "The project's own notes." >"$src/NOTES"
(cd "$src" && autoreconf -i && ./configure && make dist) >"$work/log" 2>&1 ||
  { cat "$work/log"; fail "the project with an EXTRA_DIST of its own failed"; }
listing=$(tar -tzf "$src/counter-1.0.tar.gz")
for file in NOTES CMakeLists.txt doc/CMakeLists.txt doc/counter.txt third_party/docsift/CMakeLists.txt; do
  grep -qx "counter-1.0/$file" <<<"$listing" || fail "the tarball lacks $file"
done
echo "ok: the project's own EXTRA_DIST and the page's lines both go into the tarball"

doc_blocks_done
