#!/usr/bin/env bash
# The manual page as man shows it: no error from mandoc or groff; docsift and its version in
# the footer and no "BSD" in the header; no line past 80 columns; and the layout example
# exactly as docsift writes it, each line's end shown as $ and the rule cut short, which
# man's squeezing of blank lines would break.
#
#   tests/manual_page/check.sh PAGE DOCSIFT
set -euo pipefail
page=$1
docsift=$2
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
echo "ok: the manual page, as man shows it"
