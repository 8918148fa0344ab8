#!/usr/bin/env bash
# The Meson recipes word for word: the README's meson.build with docsift installed under
# PREFIX (the manual made, a source renamed or that does not open failing the build and
# keeping the last good manual, a build with nothing changed doing nothing); and
# docs/meson.md's meson.build, meson_options.txt and wrap, in the consumer project: its
# first commands in a new project, with no doc/ folder yet, docsift installed and docsift
# from the wrap alone, which make the committed manual; from the wrap, offline, with no
# docsift on PATH (where docsift must build nothing but its program, install nothing, and
# the committed manual's test fail when stale and pass after the refresh it prints; a build
# with nothing changed do nothing, an edited section remake the manual, and a source that
# does not open fail the build and keep the last good manual); from the wrap with an address
# and the archive in Meson's package cache; cross-built for aarch64 and Windows, the manual
# made by a docsift for this machine; and from a meson dist tarball with no docsift at all,
# whose install holds the committed manual; and the wrap in git as the page says, in a host
# that ignores *.tar.gz, from a fresh clone and from the meson dist tarball. Setup must warn
# of nothing: the page's recipe declares the oldest Meson it needs.
#
#   tests/consumer/meson.sh PREFIX
set -euo pipefail
prefix=$(realpath "$1")
here=$(cd "$(dirname "$0")" && pwd)
repo=$(cd "$here/../.." && pwd)
# shellcheck source=tests/consumer/common.sh
source "$here/common.sh"

without_docsift=$(path_without_docsift)
with_docsift=$prefix/bin:$PATH

# The consumer project with the page's three files, and docsift's archive where the page
# says to put it.
doc_block docs/meson.md "# meson.build"
page_meson_build=$block
doc_block docs/meson.md "# meson_options.txt"
page_meson_options=$block
doc_block docs/meson.md "# subprojects/docsift.wrap"
page_wrap=$block
doc_block docs/meson.md "meson setup build"
first_commands=$block
meson_copy() {
  fresh_copy
  cp "$page_meson_build" "$src/meson.build"
  cp "$page_meson_options" "$src/meson_options.txt"
  mkdir -p "$src/subprojects/packagefiles"
  cp "$page_wrap" "$src/subprojects/docsift.wrap"
  with_hash "$src/subprojects/docsift.wrap"
  cp "$archive" "$src/subprojects/packagefiles"
}
# setup <build folder> <PATH> [<meson setup option>...]: the project in $source set up.
source=$src
setup() {
  local build=$1 path=$2
  shift 2
  rm -rf "$build"
  PATH=$path meson setup "$build" "$source" "$@" >"$work/log" 2>&1 || { cat "$work/log"; fail "meson setup failed"; }
  ! grep -E 'WARNING|DEPRECATION' "$work/log" || fail "meson setup warned"
}
# The docsift that a build made its manual with.
subproject_program() { echo "$1/subprojects/docsift-$version/docsift"; }

echo "== Meson, the README's meson.build, docsift installed"
fresh_copy
rm -r "$src/doc"
doc_block README.md "# meson.build"
cp "$block" "$src/meson.build"
build=$work/meson-readme
setup "$build" "$with_docsift"
log_holds "Program docsift found: YES ($prefix/bin/docsift)"
PATH=$with_docsift meson compile -C "$build" >/dev/null
cmp "$build/counter.txt" "$here/doc/counter.txt"
builds_nothing "$prefix/bin/docsift" Ninja ninja -C "$build"
PATH=$with_docsift must_keep_manual "$build/counter.txt" "Meson went on" meson compile -C "$build"
echo "ok: the manual as expected; nothing runs when nothing changed; a source renamed, one that does not open and one that cannot be read each fail the build, and the manual stays"

# A new project: no doc/ folder yet, and so no committed manual.
for found in installed "from the wrap alone"; do
  echo "== Meson, the page's project, new, docsift $found: its first commands"
  meson_copy
  rm -r "$src/doc"
  path=$with_docsift
  [ "$found" = installed ] || path=$without_docsift
  (cd "$src" && PATH=$path sh -e "$first_commands") >"$work/log" 2>&1 ||
    { cat "$work/log"; fail "the first commands of docs/meson.md failed, docsift $found"; }
  ! grep -E 'WARNING|DEPRECATION' "$work/log" || fail "meson setup warned"
  if [ "$found" = installed ]; then
    log_holds "Program docsift found: YES ($prefix/bin/docsift)" \
      "Program docsift-manual found: YES ($prefix/bin/docsift-manual)"
  else
    log_holds "Program docsift found: YES (overridden)" "Program hooks/docsift-manual found: YES (overridden)"
  fi
  log_holds "counter-manual-is-current"
  cmp "$src/doc/counter.txt" "$here/doc/counter.txt" || fail "the committed manual was not made"
  cmp "$src/build/counter.txt" "$here/doc/counter.txt"
  echo "ok: the page's first commands make the committed manual, build, and pass its test"
done

# The page's version check in place of the recipe's line: met, and not.
doc_block docs/meson.md "docsift_manual = find_program('docsift-manual', native: true, version: '>= 1.3')"
version_check=$(cat "$block")
recipe_line="  docsift_manual = find_program('docsift-manual', native: true)"
for found in installed "from the wrap alone"; do
  echo "== Meson, the page's project with its version check, docsift $found"
  meson_copy
  grep -qxF "$recipe_line" "$src/meson.build" || fail "the page's meson.build lacks: $recipe_line"
  python3 - "$src/meson.build" "$recipe_line" "  $version_check" <<'PY'
import sys
path, old, new = sys.argv[1:]
text = open(path).read()
open(path, "w").write(text.replace(old + "\n", new + "\n"))
PY
  path=$with_docsift
  [ "$found" = installed ] || path=$without_docsift
  setup "$work/meson-version" "$path" -Dmanual=enabled
  log_holds "docsift-manual found: YES ${version%%-*}"
  PATH=$path meson compile -C "$work/meson-version" >/dev/null
  PATH=$path meson test -C "$work/meson-version" >/dev/null || fail "the committed manual's test failed, docsift $found"
  sed -i "s/version: '>= 1.3'/version: '>= 99'/" "$src/meson.build"
  rm -rf "$work/meson-version"
  must_fail "setup took docsift $version for 99, docsift $found" \
    env PATH="$path" meson setup "$work/meson-version" "$src" -Dmanual=enabled
  log_matches "ERROR: Invalid version of program, need '(hooks/)?docsift-manual' \\['>= 99'\\] found '${version%%-*}'"
  echo "ok: the version check passes docsift $version, and stops setup for a version it is older than"
done
meson_copy

echo "== Meson, docsift from the wrap, offline, none on PATH"
build=$work/meson-wrap
setup "$build" "$without_docsift" -Dmanual=enabled
log_holds "Fallback to subproject docsift which provides program docsift" \
  "Program docsift found: YES (overridden)"
meson compile -C "$build" >/dev/null
cmp "$build/counter.txt" "$here/doc/counter.txt"
meson test -C "$build" >/dev/null
docsift_targets=$(meson introspect --targets "$build" |
  python3 -c 'import json, sys; print(" ".join(sorted(t["name"] for t in json.load(sys.stdin) if t["subproject"])))')
[ "$docsift_targets" = "docsift docsift_avx2 docsift_avx512" ] ||
  fail "docsift built more than its program: $docsift_targets"
DESTDIR=$top/meson-installed meson install -C "$build" --no-rebuild >/dev/null
installed=$(cd "$top/meson-installed" && find . -type f)
[ "$installed" = "./usr/local/share/doc/counter/counter.txt" ] ||
  fail "the install should hold the manual alone, and holds: $installed"
echo "ok: docsift built from the wrap, its program alone, installing nothing; the manual as expected, and installed"

builds_nothing "$(subproject_program "$build")" Ninja ninja -C "$build"
echo "ok: a build with nothing changed does nothing"

must_keep_manual "$build/counter.txt" "Meson went on" meson compile -C "$build" counter-manual
rm "$src/counter.c"
cp "$here/counter.c" "$src/counter.c"
echo "ok: a source renamed, one that does not open and one that cannot be read each fail the build, and the manual stays"

sed -i 's/count one up/count one step up/' "$src/counter.c"
meson compile -C "$build" >/dev/null
grep -q 'count one step up' "$build/counter.txt" || fail "the manual was not made again"
echo "ok: an edited section makes the manual again"

must_fail "the committed manual passed for current after a section changed" \
  meson test -C "$build" --print-errorlogs
log_holds "The committed manual is not what the sources give." "first difference, line 15:" \
  "committed:        counter_step - count one up" "sources:          counter_step - count one step up" \
  "  to refresh it: meson compile -C "
(cd / && eval "$(sed -n 's/^  to refresh it: //p' "$work/log" | head -1)") >/dev/null
grep -q 'count one step up' "$src/doc/counter.txt" || fail "the refresh did not refresh the committed manual"
meson test -C "$build" >/dev/null
echo "ok: a stale committed manual fails its test, and the command it prints refreshes it"

# A committed manual cut short, and none at all: each fails the test, which says why.
lines=$(wc -l <"$src/doc/counter.txt")
head -n 12 "$src/doc/counter.txt" >"$work/cut" && cp "$work/cut" "$src/doc/counter.txt"
must_fail "a committed manual cut to 12 of its $lines lines passed" meson test -C "$build" --print-errorlogs
log_holds "first difference, line 13:" "committed: (the end of the file)"
rm "$src/doc/counter.txt"
must_fail "no committed manual passed" meson test -C "$build" --print-errorlogs
log_holds "The committed manual is missing." "  file: $src/doc/counter.txt" "  to create it: meson compile -C "
# The refresh writes it again, and where nothing differs, writes nothing: it keeps its time.
meson compile -C "$build" counter-manual-update >/dev/null
meson test -C "$build" >/dev/null
touch -d '2001-01-01 00:00:00' "$src/doc/counter.txt"
meson compile -C "$build" counter-manual-update >/dev/null
[ "$(stat -c %Y "$src/doc/counter.txt")" = "$(date -d '2001-01-01 00:00:00' +%s)" ] ||
  fail "counter-manual-update wrote a committed manual that was current"
echo "ok: a committed manual cut short fails its test at the line where it ends, a missing one is named missing, and the refresh writes only what differs"

echo "== Meson, docsift from the wrap, its archive with one byte changed"
meson_copy
one_byte_changed "$src/subprojects/packagefiles/docsift-$version.tar.gz"
must_fail "Meson took an archive that is not the one its hash names" \
  env PATH="$without_docsift" meson setup "$work/meson-changed-archive" "$src" -Dmanual=enabled
log_holds "Incorrect hash for source"
echo "ok: the archive's hash is checked: a changed byte stops setup"

echo "== Meson, the wrap with an address, its archive in Meson's package cache"
meson_copy
# Nothing listens at that address: a download would fail. Meson must take the archive it has.
sed -i "/^source_filename = /a source_url = http://127.0.0.1:9/docsift-$version.tar.gz" \
  "$src/subprojects/docsift.wrap"
mkdir "$src/subprojects/packagecache"
mv "$src/subprojects/packagefiles/docsift-$version.tar.gz" "$src/subprojects/packagecache"
build=$work/meson-cache
setup "$build" "$without_docsift" -Dmanual=enabled
log_holds "Using docsift source from cache."
meson compile -C "$build" >/dev/null
cmp "$build/counter.txt" "$here/doc/counter.txt"
echo "ok: with an address in the wrap, the archive in the package cache is taken, offline"

for cross in aarch64-linux-gnu mingw-w64; do
  echo "== Meson, cross-built with $cross, docsift from the wrap"
  meson_copy
  build=$work/meson-$cross
  setup "$build" "$without_docsift" -Dmanual=enabled --cross-file "$here/toolchains/$cross.ini"
  meson compile -C "$build" >/dev/null
  cmp "$build/counter.txt" "$here/doc/counter.txt" || fail "the manual is not the native one"
  made_by=$(machine "$(subproject_program "$build")")
  [ "$made_by" = "$this_machine" ] || fail "the manual was made by a docsift for $made_by"
  meson test -C "$build" >/dev/null
  echo "ok: the native manual, made by a docsift for this machine, and the committed copy is current"
done

echo "== Meson, the project's meson dist tarball, built with no docsift at all"
meson_copy
git init -q "$src"
git -C "$src" add .
git -C "$src" -c user.name=test -c user.email=test@localhost commit -q -m counter
build=$work/meson-dist
setup "$build" "$without_docsift"
PATH=$without_docsift meson dist -C "$build" >"$work/log" 2>&1 || { cat "$work/log"; fail "meson dist failed"; }
mkdir "$top/meson-unpacked"
tar -xJf "$build"/meson-dist/*.tar.xz -C "$top/meson-unpacked"
source=$(echo "$top/meson-unpacked"/*)
build=$work/meson-from-dist
setup "$build" "$without_docsift"
log_holds "Program docsift found: NO"
PATH=$without_docsift meson compile -C "$build" >"$work/log" 2>&1 ||
  { cat "$work/log"; fail "a build from the tarball without docsift failed"; }
[ ! -e "$build/subprojects" ] || fail "docsift was built from the wrap"
meson install -C "$build" --no-rebuild --destdir "$top/meson-dist-installed" >/dev/null
installed=$(cd "$top/meson-dist-installed" 2>/dev/null && find . -type f || true)
[ "$installed" = "./usr/local/share/doc/counter/counter.txt" ] ||
  fail "the install should hold the committed manual alone, and holds: $installed"
cmp "$top/meson-dist-installed/usr/local/share/doc/counter/counter.txt" "$here/doc/counter.txt"
echo "ok: meson dist passes, and a build from its tarball needs no docsift, and installs the committed manual"

echo "== Meson, the wrap in git as the page says, in a host whose .gitignore has *.tar.gz"
meson_copy
doc_block docs/meson.md "# .gitignore"
{ echo '*.tar.gz'; cat "$block"; } >"$src/.gitignore"
git init -q "$src"
doc_block docs/meson.md "git add .gitignore subprojects/docsift.wrap"
(cd "$src" && git add -A && sh -e "$block")
git -C "$src" -c user.name=test -c user.email=test@localhost commit -q -m counter
git -C "$src" ls-files --error-unmatch "subprojects/packagefiles/docsift-$version.tar.gz" >/dev/null ||
  fail "the archive was not committed"
source=$src
build=$work/meson-git
setup "$build" "$without_docsift" -Dmanual=enabled
[ -d "$src/subprojects/docsift-$version" ] || fail "setup unpacked no docsift into the tree: the check below shows nothing"
[ -z "$(git -C "$src" status --porcelain)" ] ||
  fail "after setup git has more to add: $(git -C "$src" status --porcelain)"
git clone -q "$src" "$top/meson-clone"
source=$top/meson-clone
setup "$work/meson-clone" "$without_docsift" -Dmanual=enabled
meson compile -C "$work/meson-clone" >/dev/null
cmp "$work/meson-clone/counter.txt" "$here/doc/counter.txt"
PATH=$without_docsift meson dist -C "$build" >"$work/log" 2>&1 || { cat "$work/log"; fail "meson dist failed"; }
tar -tJf "$build"/meson-dist/*.tar.xz >"$work/dist-files"
grep -q "/subprojects/packagefiles/docsift-$version.tar.gz$" "$work/dist-files" || fail "the dist tarball lacks the archive"
! grep -q "/subprojects/docsift-$version/" "$work/dist-files" || fail "the dist tarball holds the unpacked docsift"
mkdir "$top/meson-git-unpacked"
tar -xJf "$build"/meson-dist/*.tar.xz -C "$top/meson-git-unpacked"
source=$(echo "$top/meson-git-unpacked"/*)
setup "$work/meson-git-dist" "$without_docsift" -Dmanual=enabled
meson compile -C "$work/meson-git-dist" >/dev/null
cmp "$work/meson-git-dist/counter.txt" "$here/doc/counter.txt"
source=$src
echo "ok: the wrap and its archive committed past the host's *.tar.gz, the unpacked folder ignored; a fresh clone and the meson dist tarball build docsift from them"

doc_blocks_done
