#!/usr/bin/env bash
# .ci/run's own dispatch, seen to fail where it should. Its list names every file of
# .ci/steps/ and nothing else, once; and, run from a copy of .ci/ whose steps are stand-ins
# that note their names (apt-get, sudo and npm stand-ins too, so nothing is installed): a
# run given no names runs every step of the list, in order; a run given names runs those,
# in the order given; a step that fails fails the run, whether named or not, and nothing
# runs after it; a name that is no step is refused.
#
#   tests/ci/dispatch.sh
set -euo pipefail
repo=$(cd "$(dirname "$0")/../.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

fail() {
  echo "FAILED: $*"
  exit 1
}

list=$(bash "$repo/.ci/run" --list)
[ -n "$list" ] || fail ".ci/run --list names no step"
[ "$(sort <<<"$list")" = "$(cd "$repo/.ci/steps" && ls -A | sort)" ] ||
  fail ".ci/run --list and .ci/steps/ differ:
$(diff <(sort <<<"$list") <(cd "$repo/.ci/steps" && ls -A | sort) || true)"
[ "$(sort -u <<<"$list" | wc -l)" = "$(wc -l <<<"$list")" ] || fail ".ci/run --list names a step twice"
echo "ok: .ci/run's list names every file of .ci/steps/ and nothing else, each once"

copy=$work/copy
mkdir -p "$copy/.ci/steps" "$work/bin"
cp "$repo/.ci/run" "$copy/.ci/run"
while read -r name; do
  printf '#!/usr/bin/env bash\necho %s >>"$RAN"\n[ %s != "${FAILING_STEP:-}" ]\n' "$name" "$name" \
    >"$copy/.ci/steps/$name"
done <<<"$list"
for command in apt-get sudo npm; do
  printf '#!/bin/sh\nexit 0\n' >"$work/bin/$command"
  chmod +x "$work/bin/$command"
done
export PATH=$work/bin:$PATH RAN=$work/ran

# run <expected status> <arguments>...: the copy's .ci/run, its output in $work/log.
run() {
  local expected=$1 status=0
  shift
  : >"$RAN"
  CI=true bash "$copy/.ci/run" "$@" >"$work/log" 2>&1 || status=$?
  if [ "$expected" = 0 ]; then
    [ "$status" = 0 ] || { cat "$work/log"; fail ".ci/run $* ended with status $status"; }
  else
    [ "$status" != 0 ] || { cat "$work/log"; fail ".ci/run $* ended with status 0"; }
  fi
}

run 0
[ "$(cat "$RAN")" = "$list" ] || fail "a run given no names ran:
$(cat "$RAN")"
grep -qx '== all passed' "$work/log" || { cat "$work/log"; fail "a whole run that passed did not say so"; }
echo "ok: a run given no names runs every step of the list, in order, and says that all passed"

first=$(sed -n 1p <<<"$list")
last=$(sed -n '$p' <<<"$list")
run 0 "$last" "$first"
[ "$(cat "$RAN")" = "$(printf '%s\n' "$last" "$first")" ] || fail ".ci/run $last $first ran: $(cat "$RAN")"
echo "ok: a run given names runs those steps, in the order given"

middle=$(sed -n "$(($(wc -l <<<"$list") / 2))p" <<<"$list")
FAILING_STEP=$middle run 1
[ "$(tail -n 1 "$RAN")" = "$middle" ] || fail "steps ran after $middle failed: $(cat "$RAN")"
! grep -q 'all passed' "$work/log" || fail "a run whose step $middle failed said that all passed"
FAILING_STEP=$middle run 1 "$middle"
FAILING_STEP=$middle run 1 "$first" "$middle" "$last"
[ "$(cat "$RAN")" = "$(printf '%s\n' "$first" "$middle")" ] || fail "steps ran after $middle failed: $(cat "$RAN")"
echo "ok: a step that fails fails the run, named or not, and no step runs after it"

run 2 no-such-step
[ ! -s "$RAN" ] || fail "a run with a name that is no step ran: $(cat "$RAN")"
grep -q 'no step no-such-step' "$work/log" || { cat "$work/log"; fail "the refusal does not name the step"; }
echo "ok: a name that is no step is refused, and nothing runs"
