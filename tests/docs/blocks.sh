# The documents' blocks, for the tests that run them: every fenced block of README.md and
# docs/*.md, each taken out as it stands (a block inside a list less its fence's indent),
# and tests/docs/blocks, which says for each block what runs it, or that nothing does and
# why. A test sets docs_top (docsift's sources), doc_runner (its own path from there) and
# doc_blocks_dir (a new folder of its own), sources this, takes each block it runs with
# doc_block, which holds it to its row, and ends with doc_blocks_done, which fails where a
# row names it for a block it did not take.

blocks_fail() {
  echo "FAILED: $*" >&2
  exit 1
}

[ -n "${docs_top:-}" ] && [ -n "${doc_runner:-}" ] && [ -n "${doc_blocks_dir:-}" ] ||
  blocks_fail "set docs_top, doc_runner and doc_blocks_dir before taking the documents' blocks"
mkdir -p "$doc_blocks_dir"

# index: <document> TAB <line> TAB <info string> TAB <first line> TAB <file>, a line a block.
: >"$doc_blocks_dir/index"
for document in "$docs_top"/README.md "$docs_top"/docs/*.md; do
  document=${document#"$docs_top"/}
  awk -v document="$document" -v dir="$doc_blocks_dir" '
    BEGIN { name = document; gsub(/[\/.]/, "_", name) }
    !open && /^ *```[A-Za-z]*$/ {
      indent = index($0, "`") - 1; info = substr($0, indent + 4); start = NR
      file = dir "/" name "-" NR; open = 1; first = ""; lines = 0
      printf "" >file; next }
    open && /^ *```$/ && index($0, "`") - 1 == indent {
      close(file); printf "%s\t%d\t%s\t%s\t%s\n", document, start, info, first, file
      open = 0; next }
    open {
      line = substr($0, 1, indent) ~ /^ *$/ ? substr($0, indent + 1) : $0
      if (lines++ == 0) first = line
      print line >file }
    END { if (open) { print document ":" start ": a block that is never closed" >"/dev/stderr"; exit 1 } }' \
    "$docs_top/$document" >>"$doc_blocks_dir/index" || blocks_fail "$document cannot be read"
done

# table: <document> TAB <first line> TAB <what runs it>, from tests/docs/blocks, where a row
# is "<document> | <first line> | <what>", a line that begins with blanks goes on with the
# row above, and # begins a comment.
awk '
  /^#/ || /^[ \t]*$/ { next }
  /^[ \t]/ {
    if (row == "") { print "a continued line with no row above: " $0 >"/dev/stderr"; exit 1 }
    sub(/^[ \t]+/, ""); row = row " " $0; next }
  { if (row != "") emit(row); row = $0 }
  END { if (row != "") emit(row) }
  # The document ends at the first " | " and what runs the block begins after the last.
  function emit(text,   first, last, offset, at) {
    first = index(text, " | ")
    offset = 0; last = 0
    while ((at = index(substr(text, offset + 1), " | ")) > 0) { last = offset + at; offset = last + 2 }
    if (first == 0 || first == last) { print "not a row of three fields: " text >"/dev/stderr"; exit 1 }
    printf "%s\t%s\t%s\n", substr(text, 1, first - 1), substr(text, first + 3, last - first - 3),
      substr(text, last + 3) }' \
  "$docs_top/tests/docs/blocks" >"$doc_blocks_dir/table" || blocks_fail "tests/docs/blocks cannot be read"
: >"$doc_blocks_dir/taken"

# A row names a block by its first line, or by the line's beginning and "...".
doc_block_matches='function matches(key, first) {
  return key == first || (key ~ /[.][.][.]$/ && index(first, substr(key, 1, length(key) - 3)) == 1) }'

# doc_block <document> <first line>: sets block to the file that holds the block of that
# document that begins with that line, which the table must say this test runs.
doc_block() {
  local found what
  # From the environment: awk -v would read a backslash in them as an escape.
  found=$(document=$1 key=$2 awk -F'\t' "$doc_block_matches"'
    $1 == ENVIRON["document"] && matches(ENVIRON["key"], $4) { print $5 }' "$doc_blocks_dir/index")
  [ -n "$found" ] || blocks_fail "no block of $1 begins: $2"
  [ "$(wc -l <<<"$found")" = 1 ] || blocks_fail "more than one block of $1 begins: $2"
  what=$(document=$1 key=$2 awk -F'\t' '$1 == ENVIRON["document"] && $2 == ENVIRON["key"] { print $3 }' \
    "$doc_blocks_dir/table")
  [[ $what != "not run:"* && " $what " == *" $doc_runner "* ]] ||
    blocks_fail "tests/docs/blocks does not say that $doc_runner runs the block of $1 that begins: $2"
  printf '%s\t%s\n' "$1" "$2" >>"$doc_blocks_dir/taken"
  block=$found
}

# doc_blocks_done: every block that the table says this test runs, it took.
doc_blocks_done() {
  local missed
  missed=$(awk -F'\t' -v runner="$doc_runner" '
    FILENAME == ARGV[1] { taken[$1 "\t" $2] = 1; next }
    $3 !~ /^not run:/ && index(" " $3 " ", " " runner " ") && !(($1 "\t" $2) in taken) {
      print "  " $1 ": " $2 }' "$doc_blocks_dir/taken" "$doc_blocks_dir/table")
  [ -z "$missed" ] || blocks_fail "tests/docs/blocks says that $doc_runner runs these blocks, which it did not take:
$missed"
}
