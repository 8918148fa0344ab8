# Shared by the steps in .ci/steps/, each of which sources it first: the shell's settings,
# the checks that several steps make, and what several steps need built, made where it is
# missing or older than what it is made from and otherwise taken as it is, so that any step
# runs alone on a fresh clone, once .ci/run has installed the packages.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."

sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
export CMAKE_BUILD_PARALLEL_LEVEL=${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}
version=$(sed -n 's/^set(docsift_own_version \(.*\))$/\1/p' CMakeLists.txt)
[ -n "$version" ] || { echo "no version in CMakeLists.txt"; exit 1; }
# The version as the Debian, RPM and Arch packages write it.
read -r deb_version rpm_version arch_version <<<"$(cmake -DVERSION="$version" -P packaging/versions.cmake)"

step() { printf '\n== %s\n' "$*"; }

# The documents' blocks, for a step that runs some: tests/docs/blocks names the step's file.
doc_blocks_begin() {
  docs_top=$PWD
  doc_runner=.ci/steps/$(basename "$0")
  doc_blocks_dir=$(mktemp -d)
  # shellcheck source=tests/docs/blocks.sh
  source tests/docs/blocks.sh
}

# --- What the steps need.

# built <preset>: configured and built (a build that is done already does nothing).
built() { cmake --preset "$1" && cmake --build --preset "$1"; }
# configured <preset> [<option>...]: configured, where it is not yet.
configured() {
  local preset=$1
  shift
  [ -f "build/$preset/build.ninja" ] || cmake --preset "$preset" "$@"
}
# The cross builds and the build with GoogleTest from its sources, as their steps make them.
cross_options=(-DFETCHCONTENT_SOURCE_DIR_GOOGLETEST=/usr/src/googletest)
fetched_googletest_options=(-DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON "${cross_options[@]}")
configured_fetched_googletest() {
  [ -f build/fetched/build.ninja ] || cmake --preset test -B build/fetched "${fetched_googletest_options[@]}"
}

# docsift installed under a prefix of its own, for the recipes' tests (an install copies
# only what changed).
prefix=$PWD/build/ci-prefix
installed_prefix() {
  built release
  cmake --install build/release --prefix "$prefix"
}

# The release's artefacts, gathered in build/releases: the source archive made each time (it
# takes a second), each package again where the tree or the program it holds is newer.
mkdir -p build/releases
archive=build/release/docsift-$version.tar.gz
release_archive() {
  built release
  cmake --build --preset release --target dist
  cp "$archive" build/releases/
  # The recipes' tests take it.
  export DOCSIFT_ARCHIVE=$PWD/$archive
}
# package <file> <program> <folder> <command>...: the package made by the command, run in the
# build folder, unless it was made after the program it holds and every file of the tree,
# when making it again would give the same bytes; then gathered. A stamp beside it keeps
# when it was made: CPack gives the package itself the commit's time.
package() {
  local file=$1 program=$2 folder=$3 stamp=$1.made
  shift 3
  if ! { [ -f "$file" ] && [ -f "$stamp" ] && [ ! "$program" -nt "$stamp" ] &&
    [ -z "$(git ls-files -z | find -files0-from - -newer "$stamp" -print -quit 2>/dev/null)" ]; }; then
    (cd "$folder" && "$@")
    touch "$stamp"
  fi
  cp "$file" build/releases/
}
deb_package=build/release/docsift_${deb_version}_amd64.deb
deb_package() {
  built release
  package "$deb_package" build/release/docsift build/release cpack
}
rpm_package=build/release/docsift-$rpm_version-1.x86_64.rpm
rpm_package() {
  built release
  package "$rpm_package" build/release/docsift build/release cpack -G RPM
}
static_tarball=build/release-static/docsift-$version-linux-x86_64-static.tar.gz
static_tarball() {
  built release-static
  package "$static_tarball" build/release-static/docsift build/release-static fakeroot cpack
}
windows_zip=build/windows/docsift-$version-windows-x86_64.zip
windows_zip() {
  built windows
  package "$windows_zip" build/windows/docsift.exe build/windows fakeroot cpack
}
# The Arch package as docs/releasing.md makes it: in /tmp/docsift-arch, which another release
# may want at the same time (flock on /tmp, as the page does), with the packager and the
# commit's time given, as an unprivileged user, its tests run by check().
arch_build=/tmp/docsift-arch
arch_package=build/releases/docsift-$arch_version-1-x86_64.pkg.tar.zst
arch_package() {
  release_archive
  local made_from=build/releases/.arch-package-from
  if [ -f "$arch_package" ] && [ "$(cat "$made_from" 2>/dev/null)" = "$(sha256sum <"$archive")" ]; then
    return 0
  fi
  id docsift-builder >/dev/null 2>&1 || $sudo useradd --create-home docsift-builder
  (
    flock 9
    arch_package_in_its_folder
  ) 9</tmp
}
arch_package_in_its_folder() {
  local made_from=build/releases/.arch-package-from
  makepkg_in_its_folder "$archive" build/release/PKGBUILD build/makepkg.log
  grep -q '^==> Starting check()' build/makepkg.log && grep -q '^100% tests passed' build/makepkg.log ||
    { cat build/makepkg.log; echo "makepkg ran no tests"; return 1; }
  cp "$arch_build/docsift-$arch_version-1-x86_64.pkg.tar.zst" build/releases/
  sha256sum <"$archive" >"$made_from"
  $sudo rm -rf "$arch_build"
}
# makepkg_in_its_folder <archive> <PKGBUILD> <log> <makepkg option>...: makepkg on the two in
# $arch_build as docsift-builder, with the commit's time; the package left there.
makepkg_in_its_folder() {
  local commit_time
  commit_time=$(git -C "$(dirname "$2")" log -1 --format=%ct)
  $sudo rm -rf "$arch_build"
  mkdir "$arch_build"
  cp "$1" "$2" "$arch_build"
  $sudo chown -R docsift-builder "$arch_build"
  # Where pacman keeps what it knows, for the .BUILDINFO's list of installed packages: none.
  $sudo mkdir -p /var/lib/pacman
  (cd "$arch_build" && $sudo runuser -u docsift-builder -- env SOURCE_DATE_EPOCH="$commit_time" \
    PACKAGER='docsift developers <maintainers@users.noreply.c-seed-3ffa1b5d.example>' PKGEXT=.pkg.tar.zst \
    makepkg --nodeps --noconfirm "${@:4}") >"$3" 2>&1 || { cat "$3"; return 1; }
}
# The Arch package of the other version, its archive and PKGBUILD made by dist in that
# clone; no tests, whose banner is the commit's version.
other_version_arch_package() {
  local file=docsift-$other_arch_version-1-x86_64.pkg.tar.zst
  other_version_built release
  cmake --build "$other_tree/build/release" --target dist >/dev/null
  (
    flock 9
    makepkg_in_its_folder "$other_tree/build/release/docsift-$other_version.tar.gz" \
      "$other_tree/build/release/PKGBUILD" "$other_tree/build/makepkg.log" --nocheck
    [ -f "$arch_build/$file" ] || { ls "$arch_build"; echo "docsift $other_version made no $file"; return 1; }
    cp "$arch_build/$file" "$other_tree/build/"
    $sudo rm -rf "$arch_build"
  ) 9</tmp
  echo "docsift $other_version: $file"
}

# The other kind of version than the commit's: between releases the release it leads to, at
# a release that release with -dev, as between releases. Each package step makes its package
# of that version too, from a clone whose CMakeLists.txt says so, and checks its name and
# version: a rule that holds only at a release, or only between them, then fails.
case $version in
  *-dev) other_version=${version%-dev} ;;
  *) other_version=$version-dev ;;
esac
read -r other_deb_version other_rpm_version other_arch_version \
  <<<"$(cmake -DVERSION="$other_version" -P packaging/versions.cmake)"
other_tree=$PWD/build/other-version/docsift
# other_version_built <preset>: that clone, made afresh from HEAD for each step that needs
# it, configured and built with the preset.
other_version_built() {
  if [ "$(git -C "$other_tree" rev-parse HEAD^ 2>/dev/null)" != "$(git rev-parse HEAD)" ]; then
    rm -rf "$(dirname "$other_tree")"
    git clone -q "$PWD" "$other_tree"
    sed -i "s/^set(docsift_own_version $version)$/set(docsift_own_version $other_version)/" \
      "$other_tree/CMakeLists.txt"
    grep -qx "set(docsift_own_version $other_version)" "$other_tree/CMakeLists.txt" ||
      { echo "the clone's version was not made $other_version"; return 1; }
    git -C "$other_tree" -c user.name=ci -c user.email=ci@localhost commit -q -am "docsift $other_version"
  fi
  (cd "$other_tree" && cmake --preset "$1" >/dev/null && cmake --build --preset "$1" >/dev/null)
}
# other_version_package <file> <preset> <command>...: the package of the other version, made
# by the command in the preset's build folder of that clone, where it must be as <file>.
other_version_package() {
  local file=$1 preset=$2
  shift 2
  other_version_built "$preset"
  rm -f "$other_tree/build/$preset/$file"
  (cd "$other_tree/build/$preset" && "$@") >"$other_tree/build/$preset/package.log" 2>&1 ||
    { cat "$other_tree/build/$preset/package.log"; echo "the $other_version package failed"; return 1; }
  [ -f "$other_tree/build/$preset/$file" ] ||
    { ls "$other_tree/build/$preset"; echo "docsift $other_version made no $file"; return 1; }
  echo "docsift $other_version: $file"
}

# --- Checks that several steps make.

# The next release's version, X.Y.Z of X.Y.Z-dev or of X.Y.Z itself, and its version between
# releases, X.Y.Z-dev, as each package writes them: each package system must order the one
# before the other.
next_release=${version%-dev}
read -r dev_deb_version dev_rpm_version dev_arch_version \
  <<<"$(cmake -DVERSION="$next_release-dev" -P packaging/versions.cmake)"

# refused_without_fakeroot <preset>: its package, which names each file's owner, made by cpack
# as a user other than root is refused, saying why, and made under fakeroot by the same
# user; from a clone of the user's own, built by that user, as no user but root may read a
# clone in a folder of root's.
refused_without_fakeroot() {
  local place
  id docsift-builder >/dev/null 2>&1 || $sudo useradd --create-home docsift-builder
  place=$(mktemp -d)
  git clone -q "$PWD" "$place/docsift"
  $sudo chown -R docsift-builder "$place"
  as_builder() { (cd "$place/docsift" && $sudo runuser -u docsift-builder -- sh -c "$1") >"$place/log" 2>&1; }
  as_builder "cmake --preset $1 && cmake --build --preset $1" ||
    { cat "$place/log"; echo "the $1 preset did not build as docsift-builder"; return 1; }
  if as_builder "cd build/$1 && cpack"; then
    cat "$place/log"
    echo "cpack made the $1 package as docsift-builder, without fakeroot"
    return 1
  fi
  grep -q 'make it as root or under fakeroot' "$place/log" ||
    { cat "$place/log"; echo "cpack failed otherwise as docsift-builder, without fakeroot"; return 1; }
  as_builder "cd build/$1 && fakeroot cpack" ||
    { cat "$place/log"; echo "fakeroot cpack failed as docsift-builder"; return 1; }
  $sudo rm -rf "$place"
}

# holds <package> <files, one a line>: the package's listing on standard input, one path a
# line with its top folder taken off and folders left out, is exactly these files.
holds() {
  local listed
  listed=$(grep -v '/$' | sort)
  [ "$listed" = "$(sort <<<"$2")" ] ||
    { printf '%s holds:\n%s\nand should hold:\n%s\n' "$1" "$listed" "$(sort <<<"$2")"; return 1; }
}

# The documents every package holds: the repository's docs/ and examples/; and the CMake
# package.
documents=$(git ls-files docs examples)
cmake_package="lib/cmake/docsift/docsiftConfig.cmake
lib/cmake/docsift/docsiftConfigVersion.cmake
lib/cmake/docsift/docsiftManual.cmake
lib/cmake/docsift/docsiftRun.cmake
lib/cmake/docsift/docsiftTargets-release.cmake
lib/cmake/docsift/docsiftTargets.cmake"

# The files of a package, one a line, folders left out, the leading / or ./ taken off,
# with the names a Debian package gives them: its licence is copyright, and what only a
# Debian package has (its own changelog, lintian's overrides) is left out. So the
# packages of each system can be held against one another.
as_the_debs_files() {
  sed -E 's,^\.?/,,; s,^usr/share/licenses/docsift/LICENSE$,usr/share/doc/docsift/copyright,' |
    grep -vxE 'usr/share/doc/docsift/changelog\.gz|usr/share/lintian/overrides/docsift' | sort
}
debs_files() {
  dpkg-deb -c build/release/docsift_*_amd64.deb | awk '$1 !~ /^d/ { print $NF }' | as_the_debs_files
}

# guards_own_stack <objdump> <unstripped program>: docsift's own functions check their
# stack, as -fstack-protector-strong has them do. The symbol alone proves nothing: the C and
# C++ runtimes linked in call it too. Plain -fstack-protector guards only functions that
# keep a character array; the strong form guards extract_sections too, which keeps none.
guards_own_stack() {
  local guarded
  guarded=$("$1" -d -C --no-show-raw-insn "$2" |
    awk '/^[0-9a-f]+ <.*>:$/ { function_name = $0 }
         /call.*<__stack_chk_fail(@plt)?>/ && function_name ~ /docsift::extract_sections\(/ {
           print function_name }')
  [ -n "$guarded" ] ||
    { echo "docsift::extract_sections in $2 does not check its stack (-fstack-protector-strong)"; return 1; }
}

# holds_neon <objdump> <program>: docsift's NEON index is in the program: its compares and
# table lookups on 16 bytes. Read whole first: grep -q on a pipe would stop the writer
# early. Mach-O disassembly puts the arrangement on the instruction: cmeq.16b v0, v1, v2.
holds_neon() {
  local disassembly instruction
  disassembly=$("$1" -d "$2")
  for instruction in cmeq tbl; do
    grep -qE "$instruction(\.16b\s+v[0-9]+|\s+v[0-9]+\.16b)" <<<"$disassembly" ||
      { echo "no NEON $instruction on 16 bytes in $2"; return 1; }
  done
}

# hardened_elf <packaged program> <the unstripped program it came from>: position-independent,
# relocations read-only once bound, all bound at start, and its stack checked.
hardened_elf() {
  local headers
  headers=$(readelf -hldW "$1")
  grep -qE 'Type: +DYN' <<<"$headers"
  grep -q GNU_RELRO <<<"$headers"
  grep -q BIND_NOW <<<"$headers"
  guards_own_stack objdump "$2"
}

# Folders and the programs 0755, every other file 0644, in a listing of ls -l's shape.
modes_right() {
  awk '{ mode = $1; name = $NF }
    mode ~ /^d/ { if (mode != "drwxr-xr-x") wrong = wrong "\n  " mode " " name; next }
    name ~ /(^|\/)(bin\/docsift|bin\/docsift-manual|docsift\.exe|docsift-manual)$/ {
      if (mode != "-rwxr-xr-x") wrong = wrong "\n  " mode " " name; next }
    mode != "-rw-r--r--" { wrong = wrong "\n  " mode " " name }
    END { if (wrong != "") { print "wrong modes in " what ":" wrong; exit 1 } }' what="$1"
}
