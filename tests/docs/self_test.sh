#!/usr/bin/env bash
# The documents' checks, seen to fail where they should: each run on a copy of the
# documents and of what checks them, with one fault planted, must fail. links.sh with a
# link that leads nowhere; check.sh with a block that no row names, a row that names no
# block, the README's example output edited, its synopsis not the manual page's, and a
# page dated before the last release; and blocks.sh's doc_blocks_done for a
# test that took none of the blocks its rows name.
#
#   tests/docs/self_test.sh DOCSIFT
set -euo pipefail
docsift=$(realpath "$1")
repo=$(cd "$(dirname "$0")/../.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

fail() {
  echo "FAILED: $*"
  exit 1
}

# A copy of the documents, the tests and CI's steps (which check.sh finds the runners in).
fresh_copy() {
  rm -rf "$work/copy"
  mkdir "$work/copy"
  cp -r "$repo/README.md" "$repo/CHANGELOG.md" "$repo/CONTRIBUTING.md" "$repo/docs" "$repo/tests" \
    "$repo/.ci" "$repo/CMakeLists.txt" "$repo/man" "$work/copy"
}
# edit <file> <sed script>: the copy's file edited by the script, which must change it.
edit() {
  sed -i "$2" "$work/copy/$1"
  ! cmp -s "$repo/$1" "$work/copy/$1" || fail "$1 was not changed by: $2"
}
# must_fail <the fault> <command>...: the command, run in the copy, fails.
must_fail() {
  local fault=$1
  shift
  if (cd "$work/copy" && "$@") >"$work/log" 2>&1; then
    cat "$work/log"
    fail "a check passed with $fault"
  fi
}
# fails_saying <the fault> <what its message must hold, as grep reads it> <command>...: the
# command, run in the copy, fails, and its message names the fault.
fails_saying() {
  local fault=$1 said=$2
  shift 2
  must_fail "$fault" "$@"
  grep -q -- "$said" "$work/log" || { cat "$work/log"; fail "the check does not say: $said"; }
}

fresh_copy
(cd "$work/copy" && bash tests/docs/check.sh "$docsift") >"$work/log" 2>&1 ||
  { cat "$work/log"; fail "the documents' checks fail on the copy as it is: the faults below show nothing"; }

printf '\nSee [the guide](no-such-page.md).\n' >>"$work/copy/docs/cmake.md"
fails_saying "a link to no page in docs/cmake.md" 'docs/cmake.md: no-such-page.md' bash tests/docs/links.sh docs
must_fail "a link to no page in docs/cmake.md" bash tests/docs/check.sh "$docsift"
echo "ok: a link that leads nowhere fails links.sh and check.sh, named"

fresh_copy
printf '\n```sh\nmeson compile -C build counter-unknown\n```\n' >>"$work/copy/docs/meson.md"
fails_saying "a block in docs/meson.md that no row names" \
  'docs/meson.md:[0-9]* (sh block) begins "meson compile -C build counter-unknown": 0 rows name it' \
  bash tests/docs/check.sh "$docsift"
echo "ok: a block that no row names fails check.sh, named"

fresh_copy
echo 'docs/meson.md | no block begins so | tests/consumer/meson.sh' >>"$work/copy/tests/docs/blocks"
fails_saying "a row that names no block" 'the row docs/meson.md | no block begins so names 0 blocks' \
  bash tests/docs/check.sh "$docsift"
echo "ok: a row that names no block fails check.sh, named"

fresh_copy
edit README.md 's/^       Sets the counter to zero\.$/       Sets the counter to one./'
fails_saying "the README's example output edited" "the README's example is not what docsift writes" \
  bash tests/docs/check.sh "$docsift"
echo "ok: the README's example output edited fails check.sh"

fresh_copy
edit man/docsift.1 's/^\.Op Ar sourcefile \.\.\.$/.Ar sourcefile .../'
fails_saying "the page's synopsis not the README's" "the README's synopsis is not the manual page's" \
  bash tests/docs/check.sh "$docsift"
echo "ok: a manual page whose synopsis is not the README's fails check.sh"

fresh_copy
edit man/docsift-manual.1 's/^\.Dd .*/.Dd December 14, 2026/'
fails_saying "a manual page dated before the last release" "man/docsift-manual.1 is dated December 14, 2026," \
  bash tests/docs/check.sh "$docsift"
echo "ok: a manual page dated before the last release fails check.sh"

fresh_copy
cat >"$work/copy/takes-none.sh" <<'END'
docs_top=$PWD doc_runner=tests/consumer/meson.sh doc_blocks_dir=$PWD/takes-none-blocks
source tests/docs/blocks.sh
doc_blocks_done
END
fails_saying "a test that took none of its blocks" 'docs/meson.md: # meson.build' bash takes-none.sh
echo "ok: a test that took none of its blocks fails doc_blocks_done, which names them"
