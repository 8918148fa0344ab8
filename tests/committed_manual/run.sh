#!/usr/bin/env bash
# The committed manual's check and refresh, as CMake's module (cmake/docsiftRun.cmake) and
# as the script that Meson's recipe and the pre-commit hook run (hooks/docsift-manual), held
# to one table of cases: each committed copy against each manual the sources give, the
# verdict and the message alike, and what each refresh leaves.
#
#   tests/committed_manual/run.sh CMAKE
# The table's texts are printf formats, to write the bytes they stand for.
# shellcheck disable=SC2059
set -euo pipefail
cmake=$1
repo=$(cd "$(dirname "$0")/../.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

fail() {
  echo "FAILED: $*"
  failures=$((failures + 1))
}

# The cases: a name; the committed copy and the manual the sources give, each as printf
# writes it (MISSING: no committed copy); and the first line that differs, its number and
# its text on both sides as the message shows them, or SAME where the texts are the same.
# Fields are split at a bar.
cases=$(
  cat <<'END'
the same|a\nb\n|a\nb\n|SAME
the committed copy CR LF|a\r\nb\r\n|a\nb\n|SAME
the manual CR LF, as docsift.exe writes it|a\nb\n|a\r\nb\r\n|SAME
no line end at the end|a\nb|a\nb\n|SAME
both empty|||SAME
a line changed|a\nc\nd\n|a\nb\nd\n|2|c|b
a line longer|a\nbc\n|a\nb\n|2|bc|b
a line shorter|a\nb\n|a\nbc\n|2|b|bc
cut short|a\n|a\nb\nc\n|2|(the end of the file)|b
a line too many|a\nb\nx\n|a\nb\n|3|x|(the end of the file)
empty|\n|a\n|1||a
an empty committed copy||a\n|1|(the end of the file)|a
a lone line end against nothing|\n||1||(the end of the file)
a blank line put in|a\n\nb\n|a\nb\n|2||b
CR CR LF|a\nb\r\r\nc\n|a\nb\nc\n|2|b\\r|b
a CR in the line|a\rb\n|ab\n|1|a\\rb|ab
a CR at the end, no line end|a\nb\r\r|a\nb\n|2|b\\r|b
what CMake would take for its own|x;y @PROJECT_NAME@ #cmakedefine A \\\\ ${B}\n|x;y @PROJECT_NAME@ #cmakedefine A \\\\ ${C}\n|1|x;y @PROJECT_NAME@ #cmakedefine A \\\\ ${B}|x;y @PROJECT_NAME@ #cmakedefine A \\\\ ${C}
UTF-8|caf\303\251\n|cafe\n|1|caf\303\251|cafe
missing|MISSING|a\n|MISSING
END
)

refresh='cmake --build "the build" --target counter_manual_update'

# check_with <how> <committed> <fresh>: the check's verdict and message, its lines as they
# stand, whichever way it runs.
check_with() {
  case $1 in
    script) "$repo/hooks/docsift-manual" --check "$2" "$3" "$refresh" 2>&1 ;;
    cmake)
      # CMake puts its own line first, indents each line by two and parts paragraphs with
      # a blank line.
      "$cmake" -DDOCSIFT="$(command -v cat)" -DCOMMITTED="$2" -DREFRESH="$refresh" \
        -P "$repo/cmake/docsiftRun.cmake" -- "$3" 2>&1 | sed -e '/^CMake Error at /d' -e '/^$/d' -e 's/^  //'
      return "${PIPESTATUS[0]}"
      ;;
  esac
}
# update_with <how> <committed> <fresh>: the refresh.
update_with() {
  case $1 in
    script) "$repo/hooks/docsift-manual" --update "$3" "$2" ;;
    cmake) "$cmake" -DDOCSIFT="$(command -v cat)" -DUPDATE="$2" -P "$repo/cmake/docsiftRun.cmake" -- "$3" ;;
  esac
}

while IFS='|' read -r name committed fresh number committed_line fresh_line; do
  for how in script cmake; do
    case_work=$work/$how
    rm -rf "$case_work"
    mkdir "$case_work"
    manual=$case_work/manual.txt
    [ "$committed" = MISSING ] || printf -- "$committed" >"$manual"
    printf -- "$fresh" >"$case_work/fresh"
    if [ "$number" = SAME ]; then
      want=""
    elif [ "$number" = MISSING ]; then
      want=$(printf '%s\n' "The committed manual is missing." "  file: $manual" "  to create it: $refresh")
    else
      want=$(printf '%s\n' "The committed manual is not what the sources give." "  file: $manual" \
        "  first difference, line $number:" "    committed: $(printf -- "$committed_line")" \
        "    sources:   $(printf -- "$fresh_line")" "  to refresh it: $refresh")
    fi
    if said=$(check_with "$how" "$manual" "$case_work/fresh"); then
      [ "$number" = SAME ] || fail "$how, $name: the check passed"
    else
      [ "$number" != SAME ] || fail "$how, $name: the check failed"
    fi
    [ "$said" = "$want" ] || fail "$how, $name: the check said
$said
and should say
$want"

    # The refresh: where the texts are the same it leaves the copy as it was, time and all;
    # else it writes the manual's text with LF line ends.
    [ "$committed" = MISSING ] || touch -d '2001-01-01 00:00:00' "$manual"
    [ ! -e "$manual" ] || cp -p "$manual" "$case_work/before"
    update_with "$how" "$manual" "$case_work/fresh" >/dev/null || fail "$how, $name: the refresh failed"
    if [ "$number" = SAME ]; then
      if ! cmp -s "$manual" "$case_work/before" || [ "$manual" -nt "$case_work/before" ] ||
        [ "$manual" -ot "$case_work/before" ]; then
        fail "$how, $name: the refresh wrote a manual whose text was the same"
      fi
    else
      sed 's/\r$//' "$case_work/fresh" | cmp -s - "$manual" || fail "$how, $name: the refresh did not write the manual's text with LF line ends"
      check_with "$how" "$manual" "$case_work/fresh" >/dev/null || fail "$how, $name: the refreshed copy fails its check"
    fi
    [ -z "$(find "$case_work" -name '*.partial' -o -name '*.docsift-manual.*')" ] ||
      fail "$how, $name: the refresh left a file behind"
  done
done <<<"$cases"

# The script, called with no manual made, or wrongly, or for its version.
script=$repo/hooks/docsift-manual
printf 'a\n' >"$work/committed"
for mode in --check --update; do
  if [ "$mode" = --check ]; then args=("$work/committed" "$work/not-made" "$refresh"); else args=("$work/not-made" "$work/committed"); fi
  said=$("$script" "$mode" "${args[@]}" 2>&1) && fail "$mode passed with no manual made"
  [ "$said" = "docsift-manual: $work/not-made, the manual the sources give, is not there: build it first." ] ||
    fail "$mode with no manual made said: $said"
done
"$script" --check "$work/committed" >/dev/null 2>&1 && fail "--check with too few arguments passed"
[ $? = 2 ] || fail "a wrong call does not end with status 2"
version=$(sed -n 's/^set(docsift_own_version \(.*\))$/\1/p' "$repo/CMakeLists.txt")
[ "$("$script" --version)" = "docsift-manual $version" ] || fail "docsift-manual --version says $("$script" --version), not docsift $version"

[ "$failures" = 0 ] || exit 1
echo "ok: $(wc -l <<<"$cases") cases, the same verdict, message and refresh from CMake's module and the script"
