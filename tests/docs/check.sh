#!/usr/bin/env bash
# The documents' blocks, each accounted for: every fenced block of README.md and docs/*.md
# has one row in tests/docs/blocks and every row one block; each test a row names exists
# and holds itself to its rows; a block not run says why. Then the blocks this test runs:
# the README's example, whose source, run through docsift, gives the output shown under it,
# byte for byte; and the README's apt-get line, not run, whose packages .ci/run installs.
# And every link between the documents leads to a document.
#
#   tests/docs/check.sh DOCSIFT    (DOCSIFT_TEST_WRAPPER, where set, runs it)
set -euo pipefail
docsift=$(realpath "$1")
docs_top=$(cd "$(dirname "$0")/../.." && pwd)
doc_runner=tests/docs/check.sh
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
doc_blocks_dir=$work/blocks
# shellcheck source=tests/docs/blocks.sh
source "$docs_top/tests/docs/blocks.sh"

fail() {
  echo "FAILED: $*"
  exit 1
}

# Each block against the rows, each row against the blocks.
unaccounted=$(awk -F'\t' "$doc_block_matches"'
  FILENAME == ARGV[1] { document[NR] = $1; key[NR] = $2; what[NR] = $3; rows = NR; next }
  { matched = 0
    for (row = 1; row <= rows; row++)
      if (document[row] == $1 && matches(key[row], $4)) { matched++; blocks_of[row]++ }
    if (matched != 1)
      printf "  %s:%d (%s block) begins \"%s\": %d rows name it\n", $1, $2, $3 == "" ? "plain" : $3, $4, matched }
  END {
    for (row = 1; row <= rows; row++) {
      if (blocks_of[row] != 1)
        printf "  the row %s | %s names %d blocks\n", document[row], key[row], blocks_of[row]
      if (what[row] ~ /^not run:/ && what[row] !~ /^not run: [^ ]/)
        printf "  the row %s | %s says no reason\n", document[row], key[row] } }' \
  "$doc_blocks_dir/table" "$doc_blocks_dir/index")
[ -z "$unaccounted" ] ||
  fail "each block of the documents needs one row in tests/docs/blocks, with what runs it or why nothing does:
$unaccounted"
for runner in $(cut -f3 "$doc_blocks_dir/table" | grep -v '^not run:' | tr ' ' '\n' | sort -u); do
  [ -f "$docs_top/$runner" ] || fail "tests/docs/blocks names $runner, which is not there"
  grep -q '^ *doc_blocks_done$' "$docs_top/$runner" ||
    fail "$runner, named in tests/docs/blocks, does not check that it ran its blocks (doc_blocks_done)"
done
echo "ok: every block of the documents is run by a test that checks it did, or says why it is not"

# The README's example: its source, and the output shown with the command that gives it.
doc_block README.md "int counter;"
cp "$block" "$work/counter.c"
doc_block README.md '$ docsift counter.c'
[ "$(head -n 1 "$block")" = '$ docsift counter.c' ] || fail "the README's example does not begin with its command"
tail -n +2 "$block" >"$work/shown"
# shellcheck disable=SC2086 # the wrapper and its options, as words
(cd "$work" && ${DOCSIFT_TEST_WRAPPER:-} "$docsift" counter.c) >"$work/written"
cmp "$work/shown" "$work/written" ||
  { diff "$work/shown" "$work/written" || true; fail "the README's example is not what docsift writes"; }
echo "ok: the README's example is what docsift writes, byte for byte"

# The README's packages, not installed here, each in the list that CI installs.
installs=$(awk -F'\t' '$1 == "README.md" && $4 ~ /^sudo apt-get install / { print $5 }' "$doc_blocks_dir/index")
[ -n "$installs" ] || fail "the README has no apt-get line"
ci_packages=" $(sed -n '/apt-get install -y/,/[^\\]$/p' "$docs_top/.ci/run" | tr -d '\\\n') "
for package in $(sed 's/^sudo apt-get install //' "$installs"); do
  [[ $ci_packages == *" $package "* ]] || fail "the README's $package is not in .ci/run's apt-get line"
done
echo "ok: each package of the README's apt-get line is one that CI installs"

"$docs_top/tests/docs/links.sh" "$docs_top/README.md" "$docs_top/CHANGELOG.md" \
  "$docs_top/CONTRIBUTING.md" "$docs_top/docs"
echo "ok: every link between the documents leads to one"

doc_blocks_done
