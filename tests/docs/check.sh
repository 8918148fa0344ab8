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

# The README's synopsis is the manual page's, as man shows it: each .Nm begins a line,
# .Op puts what follows in brackets, .Fl puts a hyphen before a flag.
doc_block README.md "docsift [sourcefile ...]"
page_synopsis=$(awk '
  /^\.Sh / { in_synopsis = ($2 == "SYNOPSIS"); next }
  !in_synopsis { next }
  /^\.Nm$/ { if (line != "") print line; line = "docsift"; next }
  /^\.Op Ar / { sub(/^\.Op Ar /, ""); line = line " [" $0 "]"; next }
  /^\.Ar / { sub(/^\.Ar /, ""); line = line " " $0; next }
  /^\.Fl / { sub(/^\.Fl /, ""); line = line " -" $0; next }
  { print "a macro this check does not read: " $0 >"/dev/stderr"; exit 1 }
  END { if (line != "") print line }' "$docs_top/man/docsift.1") || fail "the page's synopsis cannot be read"
[ "$(cat "$block")" = "$page_synopsis" ] ||
  fail "the README's synopsis is not the manual page's:
$(cat "$block")
and
$page_synopsis"
echo "ok: the README's synopsis is the manual page's"

# Each manual page says docsift's version, and is dated: at a release, the release's date in
# CHANGELOG.md; between releases, no earlier than the last release's.
version=$(sed -n 's/^set(docsift_own_version \(.*\))$/\1/p' "$docs_top/CMakeLists.txt")
release_line=$(grep -m1 -E '^## [0-9]+\.[0-9]+\.[0-9]+ \([0-9]{4}-[0-9]{2}-[0-9]{2}\)$' "$docs_top/CHANGELOG.md") ||
  fail "CHANGELOG.md names no release with its date"
release_version=$(sed 's/^## \([^ ]*\) .*/\1/' <<<"$release_line")
release_date=$(sed 's/.*(\(.*\))$/\1/' <<<"$release_line")
case $version in
  *-dev) ;;
  *) [ "$release_version" = "$version" ] || fail "CHANGELOG.md's newest release is $release_version, not $version" ;;
esac
for page in "$docs_top"/man/*.1; do
  grep -qx ".Os docsift $version" "$page" || fail "${page#"$docs_top"/} does not say docsift $version (.Os)"
  dated=$(sed -n 's/^\.Dd //p' "$page")
  day=$(LC_ALL=C date -u -d "$dated" +%F 2>/dev/null) || fail "${page#"$docs_top"/}: not a date: .Dd $dated"
  case $version in
    *-dev) [[ ! $day < $release_date ]] || fail "${page#"$docs_top"/} is dated $dated, before $release_version ($release_date)" ;;
    *) [ "$day" = "$release_date" ] || fail "${page#"$docs_top"/} is dated $dated, not $release_version's $release_date" ;;
  esac
done
echo "ok: each manual page says docsift $version, and is dated for it (the last release: $release_version, $release_date)"

"$docs_top/tests/docs/links.sh" "$docs_top/README.md" "$docs_top/CHANGELOG.md" \
  "$docs_top/CONTRIBUTING.md" "$docs_top/docs"
echo "ok: every link between the documents leads to one"

doc_blocks_done
