#!/usr/bin/env bash
# The Windows build under Wine, end to end: the worked example, -h, a missing file, a
# directory, and a source with CR LF line ends and a Ctrl-Z. Standard output, the error
# stream and the exit status are compared byte for byte; on Windows every newline is
# written as CR LF.
#
#   tests/windows/run.sh build/windows/docsift.exe
set -euo pipefail

exe=$(realpath "$1")
wine=${WINE:-$(command -v wine64 || echo /usr/lib/wine/wine64)}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export WINEDEBUG=-all
export WINEPREFIX=${WINEPREFIX:-$work/prefix}
# The first start makes the prefix and talks about it; keep that out of the cases.
"$wine" wineboot --init >/dev/null 2>&1 || true

crlf() { perl -pe 's/\n/\r\n/g'; }
failures=0

# check NAME STATUS EXPECTED-OUT EXPECTED-ERR -- ARGUMENTS...: expected texts with LF ends.
check() {
  local name=$1 status=$2 out=$3 err=$4
  shift 5
  local got=0
  (cd "$work" && "$wine" "$exe" "$@" >"$work/out" 2>"$work/err") || got=$?
  printf '%s' "$out" | crlf >"$work/want-out"
  printf '%s' "$err" | crlf >"$work/want-err"
  if [ "$got" -eq "$status" ] && cmp -s "$work/out" "$work/want-out" &&
    cmp -s "$work/err" "$work/want-err"; then
    echo "ok: $name"
  else
    echo "FAILED: $name (status $got, wanted $status)"
    for stream in out err; do
      cmp -s "$work/$stream" "$work/want-$stream" || {
        echo "  std$stream:"; od -c "$work/$stream" | head -20
        echo "  wanted:"; od -c "$work/want-$stream" | head -20
      }
    done
    failures=$((failures + 1))
  fi
}

rule="     --------------------------------------------------------------------------"
sep=$'\n\n\n'"$rule"$'\n'
trailer=$'\n\n\n\n\n'
worked=$'int counter;\n/*man-start**********\nFunction: reset\n\n  Sets the counter to zero.\n**man-end*/\nint next;\n'
manual=$'     Function: reset\n     \n       Sets the counter to zero.\n'"$sep"
usage=$'\nDOCSIFT 1.0.0: manual-section extractor, copyright (c) 2026 the docsift developers,\n'
usage+=$'free software under the MIT licence; see the LICENSE file.\n\n'
usage+=$'Copies each section between a line that begins "/*man-start*"\n'
usage+=$'and a line that begins "**man-end" in the files named, in order,\n'
usage+=$'to standard output, five spaces in, each closed by a rule of dashes.\n'
usage+=$'\nUsage: DOCSIFT sourcefile [...]\n\n'

printf '%s' "$worked" >"$work/counter.c"
printf '%s' "$worked" | crlf >"$work/counter-crlf.c"
printf '%s\x1a%s' "$(printf '%s' "$worked" | crlf)" $'/*man-start*\nafter Ctrl-Z\n' >"$work/ctrl-z.c"
mkdir "$work/dir"

check "worked example" 0 "$manual$trailer" "" -- counter.c
check "help" 1 "" "$usage" -- -h counter.c
check "missing file and directory" 0 "$manual$trailer" $'\nCould not open missing.c\n\nCould not open dir\n' -- missing.c counter.c dir
check "CR LF source" 0 "$manual$trailer" "" -- counter-crlf.c
check "Ctrl-Z ends the file" 0 "$manual$trailer" "" -- ctrl-z.c

[ "$failures" -eq 0 ]
