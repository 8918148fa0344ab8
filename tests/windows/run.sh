#!/usr/bin/env bash
# The Windows build under Wine, end to end: the worked example, -h, missing files, folders,
# CR LF and Ctrl-Z; wildcards and response files, which docsift expands itself on Windows;
# names outside the ANSI code page, on the command line, in response files and in
# diagnostics; and, on a terminal, diagnostics in the console's wide characters and the
# manual a line at a time. Standard output, the error stream and the exit status are
# compared byte for byte; on Windows every newline is written as CR LF. Given the Linux
# build's differential test, runs it against the Windows build too, on 300 generated runs.
#
#   tests/windows/run.sh build/windows/docsift.exe [build/test/tests/differential_test]
set -euo pipefail

exe=$(realpath "$1")
differential_test=${2:-}
wine=${WINE:-$(command -v wine64 || echo /usr/lib/wine/wine64)}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export WINEDEBUG=-all
export WINEPREFIX=${WINEPREFIX:-$work/prefix}
# Wine turns the Linux command line and file names into Windows ones by the locale.
export LC_ALL=C.UTF-8
# One Wine server for all the runs: one that quits between two runs can drop the next
# ("wine client error: recvmsg: Connection reset by peer").
wineserver=$(command -v wineserver || command -v wineserver64 || echo /usr/lib/wine/wineserver64)
mkdir -p "$WINEPREFIX"
"$wineserver" --persistent
trap '"$wineserver" --kill; rm -rf "$work"' EXIT
# The first start makes the prefix and talks about it; keep that out of the cases.
"$wine" wineboot --init >/dev/null 2>&1 || true

crlf() { perl -pe 's/\n/\r\n/g'; }
failures=0

# compare NAME STATUS EXPECTED-OUT EXPECTED-ERR GOT-STATUS: the last run's out and err files
# against the expected texts, given with LF ends.
compare() {
  local name=$1 status=$2 out=$3 err=$4 got=$5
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

# Whether Wine dropped the last run: docsift never ends with status 1 without a message of
# its own, while Wine now and then ends a run so, silently or with a message of its own.
dropped() {
  [ "$1" -eq 1 ] && [ ! -s "$work/out" ] && { [ ! -s "$work/err" ] || grep -q '^wine' "$work/err"; }
}

# check NAME STATUS EXPECTED-OUT EXPECTED-ERR -- ARGUMENTS...
check() {
  local name=$1 status=$2 out=$3 err=$4 got=0
  shift 5
  (cd "$work/files" && "$wine" "$exe" "$@" >"$work/out" 2>"$work/err") || got=$?
  if dropped "$got"; then
    got=0
    (cd "$work/files" && "$wine" "$exe" "$@" >"$work/out" 2>"$work/err") || got=$?
  fi
  compare "$name" "$status" "$out" "$err" "$got"
}

# check_cmd NAME STATUS EXPECTED-OUT EXPECTED-ERR ARGUMENTS: the arguments as written on a
# Windows command line, quotes and all, run from a batch file by cmd.
check_cmd() {
  local name=$1 status=$2 out=$3 err=$4 got=0
  printf '@echo off\r\nZ:%s %s\r\n' "${exe//\//\\}" "$5" >"$work/files/run.bat"
  (cd "$work/files" && "$wine" cmd /c run.bat >"$work/out" 2>"$work/err") || got=$?
  rm "$work/files/run.bat"
  compare "$name" "$status" "$out" "$err" "$got"
}

rule="     --------------------------------------------------------------------------"
sep=$'\n\n\n'"$rule"$'\n'
trailer=$'\n\n\n\n\n'
worked=$'int counter;\n/*man-start**********\nFunction: reset\n\n  Sets the counter to zero.\n**man-end*/\nint next;\n'
manual=$'     Function: reset\n     \n       Sets the counter to zero.\n'"$sep"
usage=$'\nDOCSIFT 1.4.0-dev: manual-section extractor, copyright (c) 2026 the docsift developers,\n'
usage+=$'free software under the MIT licence, whose text comes with docsift.\n\n'
usage+=$'Copies each section between a line that begins "/*man-start*"\n'
usage+=$'and a line that begins "**man-end" in the files named, in order,\n'
usage+=$'to standard output, five spaces in, each closed by a rule of dashes.\n'
usage+=$'\nUsage: DOCSIFT sourcefile [...]\n\n'

# A source whose one section says its name, and the manual of it, by that name; and the
# start and end of an open-failure diagnostic.
section() { printf '/*man-start*\n%s\n**man-end\n' "$1"; }
declare -A manual_of
for name in a b C "with spaces" 日本 "in sub" .hidden; do manual_of[$name]="     $name"$'\n'"$sep"; done
no=$'\nCould not open '
nl=$'\n'

files=$work/files
mkdir -p "$files/dir" "$files/sub/folder.c"
printf '%s' "$worked" >"$files/counter.c"
printf '%s' "$worked" | crlf >"$files/counter-crlf.c"
printf '%s\x1a%s' "$(printf '%s' "$worked" | crlf)" $'/*man-start*\nafter Ctrl-Z\n' >"$files/ctrl-z.c"
for name in a b C "with spaces" 日本 .hidden; do section "$name" >"$files/$name.c"; done
section "in sub" >"$files/sub/x.c"
printf 'a.c\nb.c\n' >"$files/lf.txt"
printf '\xef\xbb\xbfb.c\r\n\r\n  \r\na.c\r\n' >"$files/crlf.txt"
printf 'with spaces.c\n日本.c\n*.c\n' >"$files/names.txt"
printf 'a.c\n\x1a\nb.c\n' >"$files/ctrl-z.txt"
# UTF-16 lists, as PowerShell 5.1's > writes them (little-endian, CR LF), and big-endian.
utf16() { printf '%b' "$1"; printf '%s' "$2" | iconv -f UTF-8 -t "$3"; }
utf16 '\xff\xfe' $'b.c\r\n\r\n  \r\n日本.c\r\n' UTF-16LE >"$files/powershell.txt"
utf16 '\xfe\xff' $'a.c\nb.c' UTF-16BE >"$files/big-endian.txt"
{ utf16 '\xff\xfe' $'a.c\n' UTF-16LE; printf 'b'; } >"$files/odd.txt"
# A NUL in a listed name: the name is not opened cut short at it.
section "secret" >"$files/secret"
printf 'secret\0.c\nb.c\n' >"$files/with-nul.txt"
# Names at the edges of UTF-8, in a folder of their own, out of the wildcards' way. F8
# begins no UTF-8 sequence: each of the three bytes stands for U+FFFD.
mkdir "$files/edges"
printf 'edges/\xf8\x80\x80.c\n' >"$files/not-utf-8.txt"
section "three replacement characters" >"$files/edges/"$'\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd'.c
u0800=$'\xe0\xa0\x80'  # the first character of three UTF-8 bytes
section "U+0800" >"$files/edges/$u0800.c"

check "worked example" 0 "$manual$trailer" "" -- counter.c
check "help" 1 "" "$usage" -- -h counter.c
check_cmd "help, quoted" 1 "" "$usage" '"-h" counter.c'
check "missing file and directory" 1 "$manual$trailer" "${no}missing.c$nl${no}dir$nl" -- missing.c counter.c dir
check "CR LF source" 0 "$manual$trailer" "" -- counter-crlf.c
check "Ctrl-Z ends the file" 0 "$manual$trailer" "" -- ctrl-z.c

# Wildcards: sorted by their bytes, as a POSIX shell in the C locale sorts ASCII names.
check "wildcards, sorted" 0 \
  "${manual_of[C]}${manual_of[a]}${manual_of[b]}$manual$manual$manual${manual_of[with spaces]}${manual_of[日本]}$trailer" \
  "" -- '*.c'
check "wildcard ?" 0 "${manual_of[C]}${manual_of[a]}${manual_of[b]}$trailer" "" -- '?.c'
check "letters match in either case" 0 "${manual_of[C]}${manual_of[a]}${manual_of[b]}$trailer" "" -- '?.C'
check "a dot file only for a pattern with the dot" 0 "${manual_of[.hidden]}$trailer" "" -- '.*.c'
check "folder part with \\" 1 "${manual_of[in sub]}$trailer" "${no}sub\folder.c$nl" -- 'sub\*.c'
check "folder part with /" 1 "${manual_of[in sub]}$trailer" "${no}sub/folder.c$nl" -- 'sub/*.c'
check "a pattern that matches nothing" 1 "$trailer" "${no}*.h$nl" -- '*.h'
check "a pattern that matches nothing, first, between files that open" 1 \
  "${manual_of[a]}${manual_of[b]}$trailer" "${no}*.h$nl" -- '*.h' a.c b.c
check "a pattern that matches nothing, last" 1 "${manual_of[a]}$trailer" "${no}nothing*$nl" -- a.c 'nothing*'
check_cmd "a quoted pattern is a name" 1 "${manual_of[a]}$trailer" "${no}?.c$nl" '"?.c" a.c'

# Response files: one name a line, blank lines and a byte-order mark skipped, names taken
# as they are.
check "response file, LF" 0 "${manual_of[a]}${manual_of[b]}$trailer" "" -- @lf.txt
check "response file, CR LF, blank lines" 0 "${manual_of[b]}${manual_of[a]}$trailer" "" -- @crlf.txt
check "response file: spaces, non-ANSI names, no wildcards" 1 \
  "${manual_of[with spaces]}${manual_of[日本]}$trailer" "${no}*.c$nl" -- @names.txt
check "a missing response file is a name" 1 "$trailer" "${no}@missing.txt$nl" -- @missing.txt
check "a response file is read as bytes: the names after a Ctrl-Z too" 1 \
  "${manual_of[a]}${manual_of[b]}$trailer" "$no\$'\\032'$nl" -- @ctrl-z.txt
check "a UTF-16 response file, as PowerShell writes one" 0 "${manual_of[b]}${manual_of[日本]}$trailer" "" -- @powershell.txt
check "a big-endian UTF-16 response file" 0 "${manual_of[a]}${manual_of[b]}$trailer" "" -- @big-endian.txt
check "a UTF-16 response file with an odd byte is refused; the run goes on" 1 "${manual_of[b]}$trailer" \
  "${nl}Could not read the list odd.txt: UTF-16 with an odd number of bytes$nl" -- @odd.txt b.c
check "a NUL in a listed name: shown, and not opened cut short" 1 "${manual_of[b]}$trailer" \
  "$no\$'secret\\000.c'$nl" -- @with-nul.txt
check "bytes of a response file that are no UTF-8 name U+FFFD" 0 \
  "     three replacement characters$nl$sep$trailer" "" -- @not-utf-8.txt

# Names outside the ANSI code page, and diagnostics in UTF-8 where they go to a file.
check "a non-ANSI name opens" 0 "${manual_of[日本]}$trailer" "" -- 日本.c
check "a non-ANSI name in a diagnostic" 1 "$trailer" "${no}日本-missing.c$nl" -- 日本-missing.c
check "a name outside the BMP in a diagnostic, as UTF-8" 1 "$trailer" "${no}😀-missing.c$nl" -- 😀-missing.c
check "U+0800 in a name, opened and in a diagnostic" 1 "     U+0800$nl$sep$trailer" \
  "${no}edges/$u0800-missing.c$nl" -- "edges/$u0800.c" "edges/$u0800-missing.c"

# Control bytes in a name are shown escaped, never sent to the terminal as they are.
check "control bytes in a name, escaped" 1 "$trailer" "$no\$'a\\033]0;title\\ab'$nl" -- $'a\e]0;title\ab'

# A source that is standard output's file, appended to by cmd: read no further than docsift
# could read back its own output, reported, and the run goes on.
{ printf '/*man-start*\n'; for _ in $(seq 10000); do printf 'a line of the open section\n'; done; } >"$files/own.c"
cp "$files/own.c" "$work/own-before.c"
printf '@echo off\r\nZ:%s own.c a.c >> own.c\r\nexit /b %%errorlevel%%\r\n' "${exe//\//\\}" >"$files/run.bat"
got=0
(cd "$files" && ulimit -f 20000 && "$wine" cmd /c run.bat >"$work/out" 2>"$work/err") || got=$?
rm "$files/run.bat"
compare "a source that is standard output: reported, not read back" 1 "" \
  "${nl}Stopped reading own.c: it is standard output$nl" "$got"
own_size=$(wc -c <"$files/own.c")
if cmp -s -n "$(wc -c <"$work/own-before.c")" "$work/own-before.c" "$files/own.c" &&
  [ "$own_size" -lt $((3 * $(wc -c <"$work/own-before.c"))) ] &&
  tail -c $((2 * ${#trailer})) "$files/own.c" | tr -d '\r' | cmp -s - <(printf '%s' "$trailer") &&
  tr -d '\r' <"$files/own.c" | grep -q "^     a$"; then
  echo "ok: the source kept, the manual of its start and of a.c behind it"
else
  echo "FAILED: own.c is $own_size bytes"
  failures=$((failures + 1))
fi

# Names are taken as the list is read: a 16 MiB list of long names costs a run no more
# than a few MiB beyond what a run of one source needs (max RSS, by /usr/bin/time).
long_name=$(printf './%.0s' $(seq 500))a.c  # 1 KiB, naming a.c
for _ in $(seq 16384); do printf '%s\n' "$long_name"; done >"$files/long.txt"
peak() { (cd "$files" && /usr/bin/time -f %M -o "$work/peak" "$wine" "$exe" "$@" >/dev/null 2>&1) || true; cat "$work/peak"; }
one_source=$(peak a.c)
long_list=$(peak @long.txt)
if [ $((long_list - one_source)) -lt 8192 ]; then
  echo "ok: a 16 MiB list, $long_list KiB at the peak against $one_source KiB for one source"
else
  echo "FAILED: a 16 MiB list peaked at $long_list KiB, one source at $one_source KiB"
  failures=$((failures + 1))
fi

# Memory that runs out, here for a response file of one 3 GiB line (a sparse file of NULs)
# within 2 GiB of address space: reported, with status 1, and what was written still written.
truncate -s 3G "$files/huge.txt"
got=0
(cd "$files" && ulimit -v $((2 << 20)) && "$wine" "$exe" a.c @huge.txt >"$work/out" 2>"$work/err") || got=$?
rm "$files/huge.txt"
compare "memory that runs out: reported, what was written kept" 1 "${manual_of[a]}" \
  "*** Out of memory.  Exiting.$nl" "$got"

# On a terminal, which Wine turns into a console: the diagnostic in the console's wide
# characters, and the manual a line at a time from a pipe that is still open.
if command -v script >/dev/null; then
  mkfifo "$work/fifo"
  (
    exec 3>"$work/fifo"
    printf '/*man-start*\nfirst line\n' >&3
    for _ in $(seq 300); do
      if grep -qa 'first line' "$work/typescript" 2>/dev/null; then
        touch "$work/first-line-came-alone"
        break
      fi
      sleep 0.1
    done
    printf 'second line\n' >&3
  ) &
  script -qfc "cd '$files' && '$wine' '$exe' 日本-missing.c 'Z:${work//\//\\}\\fifo'" \
    "$work/typescript" >/dev/null
  wait
  if tr -d '\r' <"$work/typescript" | grep -qa 'Could not open 日本-missing.c' &&
    [ -e "$work/first-line-came-alone" ] && grep -qa 'second line' "$work/typescript"; then
    echo "ok: on a console, the diagnostic reads right and the manual comes a line at a time"
  else
    echo "FAILED: on a console"
    od -c "$work/typescript" | head -20
    failures=$((failures + 1))
  fi
else
  echo "skipped: no script(1) for a terminal"
fi

if [ -n "$differential_test" ]; then
  if DOCSIFT_TEST_WRAPPER="$wine" DOCSIFT_TEST_BINARY="$exe" DOCSIFT_TEST_NEWLINE=crlf \
    DOCSIFT_TEST_RUNS=300 "$differential_test" --gtest_filter='*Binary*' --gtest_brief=1; then
    echo "ok: 300 generated runs agree with the plain reading"
  else
    failures=$((failures + 1))
  fi
fi

[ "$failures" -eq 0 ]
