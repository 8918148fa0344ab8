#!/usr/bin/env bash
# The documents' checks, seen to fail where they should: each run on a copy of the
# documents and of what checks them, with one fault planted, must fail. links.sh with a
# link that leads nowhere; check.sh with a block that no row names, a row that names no
# block, and the README's example output edited; and blocks.sh's doc_blocks_done for a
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
    "$repo/.ci" "$work/copy"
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

fresh_copy
(cd "$work/copy" && bash tests/docs/check.sh "$docsift") >"$work/log" 2>&1 ||
  { cat "$work/log"; fail "the documents' checks fail on the copy as it is: the faults below show nothing"; }

printf '\nSee [the guide](no-such-page.md).\n' >>"$work/copy/docs/cmake.md"
must_fail "a link to no page in docs/cmake.md" bash tests/docs/links.sh docs
grep -q 'docs/cmake.md: no-such-page.md' "$work/log" || { cat "$work/log"; fail "links.sh does not name the link"; }
must_fail "a link to no page in docs/cmake.md" bash tests/docs/check.sh "$docsift"
echo "ok: a link that leads nowhere fails links.sh and check.sh, named"

fresh_copy
printf '\n```sh\nmeson compile -C build counter-unknown\n```\n' >>"$work/copy/docs/meson.md"
must_fail "a block in docs/meson.md that no row names" bash tests/docs/check.sh "$docsift"
grep -q 'docs/meson.md:[0-9]* (sh block) begins "meson compile -C build counter-unknown": 0 rows name it' "$work/log" ||
  { cat "$work/log"; fail "check.sh does not name the block"; }
echo "ok: a block that no row names fails check.sh, named"

fresh_copy
echo 'docs/meson.md | no block begins so | tests/consumer/meson.sh' >>"$work/copy/tests/docs/blocks"
must_fail "a row that names no block" bash tests/docs/check.sh "$docsift"
grep -q 'the row docs/meson.md | no block begins so names 0 blocks' "$work/log" ||
  { cat "$work/log"; fail "check.sh does not name the row"; }
echo "ok: a row that names no block fails check.sh, named"

fresh_copy
sed -i 's/^       Sets the counter to zero\.$/       Sets the counter to one./' "$work/copy/README.md"
! cmp -s "$repo/README.md" "$work/copy/README.md" || fail "the README's example output was not edited"
must_fail "the README's example output edited" bash tests/docs/check.sh "$docsift"
grep -q "the README's example is not what docsift writes" "$work/log" || { cat "$work/log"; fail "check.sh does not say why"; }
echo "ok: the README's example output edited fails check.sh"

fresh_copy
cat >"$work/copy/takes-none.sh" <<'END'
docs_top=$PWD doc_runner=tests/consumer/meson.sh doc_blocks_dir=$(mktemp -d)
source tests/docs/blocks.sh
doc_blocks_done
END
must_fail "a test that took none of its blocks" bash takes-none.sh
grep -q 'docs/meson.md: # meson.build' "$work/log" || { cat "$work/log"; fail "doc_blocks_done does not name the blocks"; }
echo "ok: a test that took none of its blocks fails doc_blocks_done, which names them"
