#!/usr/bin/env bash
# The Autotools recipe of docs/autotools-and-make.md, its configure.ac and Makefile.am word
# for word, in the consumer project, which builds with CMake too: autoreconf, a build in a
# folder of its own, make distcheck; a build from the tarball with no docsift, which uses
# the manual as it is though a source is newer, and names a missing one; DOCSIFT given to
# configure, which makes the manual again; the tarball built with CMake as well; a build
# and install from a git checkout with the manual committed, older than its sources, and no
# docsift; a source renamed and one that does not open, which fail the build and keep the
# last good manual; and a project with an EXTRA_DIST of its own, which the page's lines add
# to.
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
# What the page says of the time stamps: each source's, to the second, is the source
# tree's; the manual's is when make dist touched it, no older than its sources'; and tar
# keeps no finer than a second.
for file in counter.c counter.h; do
  [ "$(stat -c %Y "$from_tarball/$file")" = "$(stat -c %Y "$src/$file")" ] ||
    fail "the tarball's $file has another time stamp than the source tree's"
done
for file in counter.txt counter.c counter.h; do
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

# Configured without docsift, the manual is used as it is, a source newer or not; only a
# missing one stops the build, saying so.
touch "$from_tarball/counter.c"
cp -p "$from_tarball/counter.txt" "$work/tarball-manual"
PATH=$without_docsift make -C "$from_tarball" >"$work/log" 2>&1 ||
  { cat "$work/log"; fail "a build without docsift failed on a source newer than the manual"; }
cmp "$from_tarball/counter.txt" "$work/tarball-manual" || fail "the manual changed in a build without docsift"
[ "$from_tarball/counter.txt" -ot "$from_tarball/counter.c" ] || fail "the manual is not older than its source: the check above shows nothing"
rm "$from_tarball/counter.txt"
must_fail "a build without docsift went on with no manual" env PATH="$without_docsift" make -C "$from_tarball"
log_holds "counter.txt is missing, and only docsift makes it: install docsift 1.1 or later, then run configure again."
cp -p "$work/tarball-manual" "$from_tarball/counter.txt"
# Configured with docsift, a newer source makes the manual again.
(cd "$from_tarball" && ./configure DOCSIFT="$prefix/bin/docsift" && make) >"$work/log" 2>&1 ||
  { cat "$work/log"; fail "DOCSIFT given to configure was not taken"; }
[ ! "$from_tarball/counter.txt" -ot "$from_tarball/counter.c" ] || fail "the manual was not made again after a source changed"
cmp "$from_tarball/counter.txt" "$here/doc/counter.txt"
echo "ok: without docsift the manual is used as it is, a source newer or not, and a missing one is named; with DOCSIFT given to configure, a changed source makes it again"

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
# As git writes a layout whose manual comes before its sources (doc/ before src/): the
# manual older than each source.
touch -d '-1 minute' "$clone/counter.txt"
(cd "$clone" && PATH=$without_docsift && autoreconf -i && ./configure && make &&
  make install DESTDIR="$top/clone-installed") >"$work/log" 2>&1 ||
  { cat "$work/log"; fail "a build from a git checkout without docsift, its manual older than its sources, failed"; }
git -C "$clone" diff --quiet || fail "a build from a git checkout changed the committed manual"
cmp "$top/clone-installed/usr/local/share/doc/counter/counter.txt" "$here/doc/counter.txt" ||
  fail "the install lacks the committed manual"
# Its tarball, made there without docsift: the manual newer than its sources all the same,
# so that a build with docsift takes it for current, and never writes a read-only tree.
(cd "$clone" && PATH=$without_docsift make dist) >"$work/log" 2>&1 || { cat "$work/log"; fail "make dist without docsift failed"; }
mkdir "$top/clone-tarball"
tar -xzf "$clone/counter-1.0.tar.gz" -C "$top/clone-tarball"
for file in counter.c counter.h; do
  [ "$top/clone-tarball/counter-1.0/counter.txt" -nt "$top/clone-tarball/counter-1.0/$file" ] ||
    fail "the tarball made without docsift has a manual no newer than $file"
done
(cd "$top/clone-tarball/counter-1.0" && ./configure DOCSIFT="$prefix/bin/docsift" && make -q counter.txt) >"$work/log" 2>&1 ||
  { cat "$work/log"; fail "a build with docsift from that tarball would make the manual again"; }
echo "ok: a build from a git checkout, its manual older than its sources, needs no docsift, and installs the committed manual; its tarball's manual is newer than its sources"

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
