#!/usr/bin/env bash
# A release made as docs/releasing.md says, its blocks run as they stand, in order, in one
# shell: the commit at the repository's HEAD tagged by the page's command in a clone that
# stands for the published repository, a fresh clone of the tag in FOLDER, the program,
# the source archive and every package built there, and the artefacts gathered with their
# sums. Then what the release promises: SHA256SUMS names each of the six artefacts, as a
# user's sha256sum -c reads it beside a download (the README's command); the source
# archive's files are root's, with modes 0644 and 0755, and its own SHA256SUMS names it
# without a folder; the PKGBUILD names the archive's hash, and makepkg refuses an archive
# with a byte changed; the RPM records no build host's name and owns no folder of the
# system's; the README's install from the source archive installs what it says; and every
# link of each install's and package's documents resolves where they are installed.
#
#   tests/release/run.sh REPOSITORY FOLDER    (as a user other than root: makepkg refuses root)
set -euo pipefail
repository=$(realpath "$1")
mkdir -p "$2"
folder=$(realpath "$2")
here=$(cd "$(dirname "$0")" && pwd)
docs_top=$(cd "$here/../.." && pwd)
doc_runner=tests/release/run.sh
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
doc_blocks_dir=$work/blocks
# shellcheck source=tests/docs/blocks.sh
source "$docs_top/tests/docs/blocks.sh"

fail() {
  echo "FAILED: $*"
  exit 1
}
[ "$(id -u)" != 0 ] || fail "run this as a user other than root, as the page says: makepkg refuses root"
case $folder in *[[:space:]]*) fail "the folder's path has a blank, which rpmbuild refuses: $folder" ;; esac
[ -z "$(ls -A "$folder")" ] || fail "$folder is not empty"
version=$(sed -n 's/^set(docsift_own_version \(.*\))$/\1/p' "$docs_top/CMakeLists.txt")
[ -n "$version" ] || fail "no version in CMakeLists.txt"
read -r deb_version rpm_version arch_version <<<"$(cmake -DVERSION="$version" -P "$docs_top/packaging/versions.cmake")"
export GIT_AUTHOR_NAME=${GIT_AUTHOR_NAME:-release} GIT_AUTHOR_EMAIL=${GIT_AUTHOR_EMAIL:-release@localhost}
export GIT_COMMITTER_NAME=${GIT_COMMITTER_NAME:-release} GIT_COMMITTER_EMAIL=${GIT_COMMITTER_EMAIL:-release@localhost}

# The published repository: the commit to release, tagged by the page's command.
published=$folder/published.git
git clone -q --no-tags --bare "$repository" "$published"
doc_block docs/releasing.md "git tag -a v$version -m 'docsift $version'"
(cd "$published" && sh -e "$block")

# The page's blocks, one after another, as one shell runs them; the repository's address
# is the published one.
script=$work/release.sh
echo "cd '$folder'" >"$script"
doc_block docs/releasing.md "git clone -q --branch v$version ..."
sed "s|https://git.example.org/docsift.git|$published|" "$block" >>"$script"
for first in "cmake --preset release && cmake --build --preset release && cmake --build ..." \
  "flock /tmp sh -ec '" "rm -rf release release.partial && mkdir release.partial &&"; do
  doc_block docs/releasing.md "$first"
  cat "$block" >>"$script"
done
echo "== the release, as docs/releasing.md makes it, in $folder"
# As a shell that a user types into runs them: on after a command that failed.
sh "$script" >"$work/log" 2>&1 || { cat "$work/log"; fail "the commands of docs/releasing.md failed"; }
grep -q '^==> Starting check()' "$work/log" && grep -q '^100% tests passed' "$work/log" ||
  { cat "$work/log"; fail "makepkg ran no tests"; }
clone=$folder/docsift-release
release=$clone/release

artefacts="docsift-$version.tar.gz docsift_${deb_version}_amd64.deb docsift-$rpm_version-1.x86_64.rpm
docsift-$arch_version-1-x86_64.pkg.tar.zst docsift-$version-linux-x86_64-static.tar.gz
docsift-$version-windows-x86_64.zip"
[ "$(ls "$release" | sort)" = "$( (echo SHA256SUMS; tr ' ' '\n' <<<"$artefacts") | sort)" ] ||
  fail "the release folder holds: $(ls "$release")"
[ "$(sed 's/^[0-9a-f]\{64\}  //' "$release/SHA256SUMS" | sort)" = "$(tr ' ' '\n' <<<"$artefacts" | sort)" ] ||
  fail "SHA256SUMS does not name each artefact once, by its name alone: $(cat "$release/SHA256SUMS")"
(cd "$release" && sha256sum --quiet -c SHA256SUMS)
# A user who downloaded one package and the sums, as the README says.
download=$work/download
mkdir "$download"
cp "$release/SHA256SUMS" "$release/docsift_${deb_version}_amd64.deb" "$download"
doc_block README.md "sha256sum -c --ignore-missing SHA256SUMS"
(cd "$download" && sh -e "$block") >"$work/log" 2>&1 || { cat "$work/log"; fail "the README's check of a download failed"; }
grep -qx "docsift_${deb_version}_amd64.deb: OK" "$work/log" || { cat "$work/log"; fail "the download was not checked"; }
echo "ok: the page's commands make the release: six artefacts, each in SHA256SUMS by name, which checks a download as the README says"

archive=$release/docsift-$version.tar.gz
wrong=$(tar -tvzf "$archive" | awk '
  $2 != "root/root" { print; next }
  $1 ~ /^d/ { if ($1 != "drwxr-xr-x") print; next }
  $1 != "-rw-r--r--" && $1 != "-rwxr-xr-x" { print }')
[ -z "$wrong" ] || fail "the source archive's files are not root's with modes 0644 and 0755:
$wrong"
grep -qxE "[0-9a-f]{64}  docsift-$version\.tar\.gz" "$clone/build/release/SHA256SUMS" ||
  fail "the archive's SHA256SUMS names it otherwise: $(cat "$clone/build/release/SHA256SUMS")"
cp "$clone/build/release/SHA256SUMS" "$archive" "$work"
(cd "$work" && sha256sum --quiet -c SHA256SUMS) || fail "the archive's SHA256SUMS does not check it beside the download"
rm "$work/SHA256SUMS" "$work/docsift-$version.tar.gz"
hash=$(sha256sum "$archive" | cut -d' ' -f1)
grep -qx "sha256sums=('$hash')" "$clone/build/release/PKGBUILD" || fail "the PKGBUILD does not name the archive's hash"
changed=$work/changed-archive
mkdir "$changed"
cp "$clone/build/release/PKGBUILD" "$archive" "$changed"
printf '\001' | dd of="$changed/docsift-$version.tar.gz" bs=1 seek=100 conv=notrunc status=none
[ "$(sha256sum "$changed/docsift-$version.tar.gz" | cut -d' ' -f1)" != "$hash" ] || fail "the archive did not change"
if (cd "$changed" && makepkg --verifysource --nodeps) >"$work/log" 2>&1; then
  cat "$work/log"
  fail "makepkg took an archive that is not the one the PKGBUILD names"
fi
grep -q 'did not pass the validity check' "$work/log" || { cat "$work/log"; fail "makepkg failed otherwise"; }
echo "ok: the source archive's files are root's, 0644 and 0755; its SHA256SUMS checks it by its name; the PKGBUILD's hash is its, and makepkg refuses it changed"

rpm_package=$release/docsift-$rpm_version-1.x86_64.rpm
[ "$(rpm -qp --qf '%{BUILDHOST}' "$rpm_package")" = reproducible ] ||
  fail "the RPM records the build host $(rpm -qp --qf '%{BUILDHOST}' "$rpm_package")"
not_own=$(rpm -qplv "$rpm_package" | awk '$1 ~ /^d/ && $NF !~ /\/docsift(\/|$)/ { print $NF }')
[ -z "$not_own" ] || fail "the RPM owns folders of the system's: $not_own"
echo "ok: the RPM records no build host and owns no folder but its own"

# The README's install from the source archive, sudo standing for an install into a
# folder of the test's own.
unpacked=$work/from-archive
mkdir -p "$unpacked/bin" "$unpacked/downloads"
printf '#!/bin/sh\nexec env DESTDIR="%s" "$@"\n' "$unpacked/staged" >"$unpacked/bin/sudo"
chmod +x "$unpacked/bin/sudo"
cp "$archive" "$unpacked/downloads"
doc_block README.md "tar -xzf docsift-$version.tar.gz && cd docsift-$version"
(cd "$unpacked/downloads" && PATH=$unpacked/bin:$PATH sh -e "$block") >"$work/log" 2>&1 ||
  { cat "$work/log"; fail "the README's install from the source archive failed"; }
installed=$unpacked/staged/usr/local
listed=$(cd "$installed" && find . -type f | sed 's,^\./,,' | grep -vE '^share/doc/docsift/(docs|examples)/' | sort)
[ "$listed" = "$(printf '%s\n' bin/docsift bin/docsift-manual share/man/man1/docsift.1 share/man/man1/docsift-manual.1 share/doc/docsift/README.md \
  share/doc/docsift/LICENSE share/doc/docsift/CHANGELOG.md lib/cmake/docsift/docsiftConfig.cmake \
  lib/cmake/docsift/docsiftConfigVersion.cmake lib/cmake/docsift/docsiftManual.cmake \
  lib/cmake/docsift/docsiftRun.cmake lib/cmake/docsift/docsiftTargets-release.cmake \
  lib/cmake/docsift/docsiftTargets.cmake | sort)" ] || fail "the README's install put there: $listed"
[ -f "$installed/share/doc/docsift/docs/cmake.md" ] && [ -f "$installed/share/doc/docsift/examples/ringbuf.c" ] ||
  fail "the install lacks docs/ or examples/"
(cd "$docs_top/examples" && "$installed/bin/docsift" ringbuf.h ringbuf.c demo.c) | cmp - "$docs_top/tests/data/examples.manual"
"$docs_top/tests/docs/links.sh" "$installed/share/doc/docsift"
echo "ok: the README's install from the source archive installs what it says, and its documents' links resolve there"

# Each package's documents, unpacked, where they are installed.
packages=$work/packages
mkdir -p "$packages"/{deb,rpm,arch,static,zip}
dpkg-deb -x "$release/docsift_${deb_version}_amd64.deb" "$packages/deb"
(cd "$packages/rpm" && rpm2cpio "$rpm_package" | cpio -idm --quiet)
bsdtar -xf "$release/docsift-$arch_version-1-x86_64.pkg.tar.zst" -C "$packages/arch"
tar -xzf "$release/docsift-$version-linux-x86_64-static.tar.gz" -C "$packages/static"
(cd "$packages/zip" && cmake -E tar xf "$release/docsift-$version-windows-x86_64.zip")
"$docs_top/tests/docs/links.sh" "$packages/deb/usr/share/doc/docsift" "$packages/rpm/usr/share/doc/docsift" \
  "$packages/arch/usr/share/doc/docsift" "$packages/static" "$packages/zip"
echo "ok: every link of each package's documents resolves where they are installed"

doc_blocks_done
