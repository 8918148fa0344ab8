#!/usr/bin/env bash
# The manual page as man shows it: no error from mandoc or groff; docsift and its version in
# the footer and no "BSD" in the header; no line past 80 columns; the layout example
# exactly as docsift writes it, each line's end shown as $ and the rule cut short, which
# man's squeezing of blank lines would break; and the numbers its words give for the
# layout (spaces, newlines, hyphens, pieces of a long line); and the make rule of its
# EXAMPLES, as man shows it, run on the examples' sources.
#
#   tests/manual_page/check.sh PAGE DOCSIFT
set -euo pipefail
page=$1
docsift=$(realpath "$2")
repo=$(cd "$(dirname "$0")/../.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

fail() {
  echo "FAILED: $*"
  exit 1
}

mandoc -T lint -W warning "$page"
groff_warnings=$(groff -mandoc -ww -z "$page" 2>&1)
[ -z "$groff_warnings" ] || fail "groff: $groff_warnings"

export LC_ALL=C.UTF-8 MANWIDTH=80
man -l "$page" >"$work/shown" 2>/dev/null
version=$("$docsift" -h 2>&1 | sed -n 's/^DOCSIFT \([^:]*\):.*/\1/p') || true
[ -n "$version" ] || fail "no version in the banner"
head -1 "$work/shown" | grep -q ' General Commands Manual ' || fail "header: $(head -1 "$work/shown")"
! head -1 "$work/shown" | grep -q BSD || fail "header: $(head -1 "$work/shown")"
tail -1 "$work/shown" | grep -q "^docsift $version " || fail "footer: $(tail -1 "$work/shown")"
[ "$(wc -L <"$work/shown")" -le 80 ] || fail "a line is longer than 80 columns"

printf 'int counter;\n/*man-start**********\nFunction: reset\n\n  Sets the counter to zero.\n**man-end*/\nint next;\n' >"$work/counter.c"
"$docsift" "$work/counter.c" | sed 's/-\{74\}/----------------------------------------------------------.../; s/$/$/' >"$work/want"
# The example's lines, all that end in $, less the indent of the page and of the example.
grep '\$$' "$work/shown" | sed 's/^ \{11\}//' >"$work/example"
diff "$work/want" "$work/example" || fail "the layout example is not what docsift writes"

# The numbers that the page's words give for the layout, held against what docsift writes:
# the indent, the separator, the closing newlines, and how a line longer than a piece is
# written.
prose=$(grep -v '^\.' "$page" | tr '\n' ' ' | tr -s ' ')
number() {
  case $1 in
    one) echo 1 ;; two) echo 2 ;; three) echo 3 ;; four) echo 4 ;; five) echo 5 ;;
    six) echo 6 ;; seven) echo 7 ;; eight) echo 8 ;; nine) echo 9 ;; ten) echo 10 ;;
    [0-9]*) echo "$1" ;;
    *) fail "not a number: $1" ;;
  esac
}
# says <pattern>: the page's words match it, each ( ) group a number, into $said.
says() {
  [[ $prose =~ $1 ]] || fail "the page no longer says: $1"
  said=()
  for group in "${BASH_REMATCH[@]:1}"; do said+=("$(number "$group")"); done
}
# repeat <count> <character>: the character that many times (tr, as $( ) drops newlines).
repeat() { printf "%$1s" '' | tr ' ' "$2"; }
word='([a-z]+|[0-9]+)'
says "indent of $word spaces"
indent=${said[0]}
says "separator: $word newlines, $word spaces, a rule of $word hyphens and a newline"
separator=("${said[@]}")
says "After the last file, $word newlines are written"
trailer=${said[0]}
says "a line of $word bytes comes out as one line of $word spaces, its first $word bytes, $word spaces and its last $word"
long=("${said[@]}")
printf '/*man-start*\nbody\n%s\n**man-end\n' "$(repeat "${long[0]}" x)" >"$work/layout.c"
{
  repeat "$indent" ' '
  printf 'body\n'
  repeat "${long[1]}" ' '
  repeat "${long[2]}" x
  repeat "${long[3]}" ' '
  repeat "${long[4]}" x
  printf '\n'
  repeat "${separator[0]}" '\n'
  repeat "${separator[1]}" ' '
  repeat "${separator[2]}" -
  printf '\n'
  repeat "$trailer" '\n'
} >"$work/layout-said"
"$docsift" "$work/layout.c" >"$work/layout-written"
cmp "$work/layout-said" "$work/layout-written" ||
  fail "the page's words on the layout are not what docsift writes"
echo "ok: the manual page, as man shows it, and its words on the layout"

# The make rule, word for word as man shows it: the display's indent taken off, and the
# recipe's tab, which man shows as spaces, given back, as the page tells its reader to. It
# makes the examples' manual; with a folder, then a file that cannot be read, in place of a
# source, it fails the build, shows docsift's message and keeps the last good manual.
says "Each line of the recipe, below the rule's first line, begins with a tab"
rule=$work/rule
mkdir -p "$rule/bin"
awk '/^ +SOURCES = / { on = 1 } on { print } on && /mv -f \$@\.tmp \$@$/ { exit }' "$work/shown" |
  sed -E 's/^ {11}//; s/^ {8}/\t/' >"$rule/Makefile"
grep -q '^	mv -f \$@\.tmp \$@$' "$rule/Makefile" || fail "no make rule found in the page"
cp "$repo/examples/ringbuf.h" "$repo/examples/ringbuf.c" "$rule"
ln -s "$docsift" "$rule/bin/docsift"
export PATH="$rule/bin:$PATH"
make -s -C "$rule" >"$work/log" 2>&1 || { cat "$work/log"; fail "the page's make rule failed"; }
(cd "$rule" && "$docsift" ringbuf.h ringbuf.c) | cmp - "$rule/ringbuf.txt" ||
  fail "the page's make rule made another manual"
cp "$rule/ringbuf.txt" "$work/good"
for broken in folder unreadable; do
  rm -rf "$rule/ringbuf.c"
  case $broken in
    folder) mkdir "$rule/ringbuf.c"; wanted='^Could not open ringbuf\.c$' ;;
    unreadable) ln -s /proc/self/mem "$rule/ringbuf.c"; wanted='^\*\*\* Error reading ringbuf\.c\.  Exiting\.$' ;;
  esac
  if make -s -C "$rule" >"$work/out" 2>"$work/err"; then
    cat "$work/out" "$work/err"
    fail "the page's make rule went on with a $broken in place of a source"
  fi
  # docsift's message on standard error, where make's own go, and none on standard output.
  grep -qE "$wanted" "$work/err" || { cat "$work/err"; fail "the page's make rule hid docsift's message"; }
  [ ! -s "$work/out" ] || { cat "$work/out"; fail "the page's make rule wrote to standard output"; }
  cmp "$rule/ringbuf.txt" "$work/good" || fail "the page's make rule did not keep the last good manual"
  [ ! -e "$rule/ringbuf.txt.tmp" ] || fail "the page's make rule left a partial manual"
done
echo "ok: the page's make rule, as man shows it, makes the manual, and fails the build on a source that does not open, keeping the last good one"
