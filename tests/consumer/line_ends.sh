#!/usr/bin/env bash
# The committed manual's three checks where line ends differ, as on Windows: the consumer
# project, committed with LF, cloned with core.autocrlf=true (Git for Windows' default),
# once with docs/committed-manual.md's .gitattributes and once without; and a docsift that
# writes CR LF, as docsift.exe does, as the build's program (CMake's DOCSIFT_HOST_PROGRAM,
# Meson's find_program) and as the hook's. Each check, CMake's counter_manual_is_current,
# docs/meson.md's counter-manual-is-current and the pre-commit hook, passes a manual whose
# line ends alone differ, and fails for a changed section naming that line; each refresh
# (counter_manual_update, counter-manual-update, the hook) writes the manual with no CR,
# and the commit holds none.
#
#   tests/consumer/line_ends.sh PREFIX
set -euo pipefail
prefix=$(realpath "$1")
here=$(cd "$(dirname "$0")" && pwd)
repo=$(cd "$here/../.." && pwd)
# shellcheck source=tests/consumer/common.sh
source "$here/common.sh"

export PRE_COMMIT_HOME=$top/pre-commit-home
export GIT_AUTHOR_NAME=test GIT_AUTHOR_EMAIL=test@localhost
export GIT_COMMITTER_NAME=test GIT_COMMITTER_EMAIL=test@localhost
without_docsift=$(path_without_docsift)

# A docsift that writes each newline as CR LF on both streams, as docsift.exe does, and
# ends as the real one did.
crlf=$top/crlf
mkdir "$crlf"
cat >"$crlf/docsift" <<END
#!/bin/sh
"$prefix/bin/docsift" "\$@" >"$top/crlf-out" 2>"$top/crlf-err"
status=\$?
sed 's/\$/\\r/' "$top/crlf-out"
sed 's/\$/\\r/' "$top/crlf-err" >&2
exit \$status
END
chmod +x "$crlf/docsift"
# docsift-manual beside it, as an install puts it.
ln -s "$prefix/bin/docsift-manual" "$crlf/docsift-manual"
"$crlf/docsift" "$here/counter.h" "$here/counter.c" >"$work/crlf-manual"
[ "$(tr -d '\r' <"$work/crlf-manual")" = "$(cat "$here/doc/counter.txt")" ] &&
  grep -q $'\r$' "$work/crlf-manual" || fail "the CR LF docsift does not write the manual with CR LF"

# docsift's files in a repository of their own, tagged, for the hook's repo: and rev:.
hook_repo=$top/docsift-repository
docsift_repository "$hook_repo"
git -C "$hook_repo" tag -a "v$version" -m "docsift $version"

doc_block docs/meson.md "# meson.build"
page_meson_build=$block
doc_block docs/meson.md "# meson_options.txt"
page_meson_options=$block
doc_block docs/committed-manual.md "# .pre-commit-config.yaml"
page_hook_config=$block
doc_block docs/committed-manual.md "# .gitattributes"
page_attributes=$block

# crs <file>: how many CRs it holds.
crs() { tr -cd '\r' <"$1" | wc -c; }
# The message of a check that names the changed line of the manual on both sides.
names_changed_line() {
  log_holds "first difference, line 15:" "committed:        counter_step - count one up" \
    "sources:          counter_step - count one step up"
  ! grep -qE '^ *(committed|sources): +\(the end of the file\)' "$work/log" ||
    { cat "$work/log"; fail "the message names an end of file"; }
}
# In the clone: a section changed, and put back.
change_section() { sed -i 's/count one up/count one step up/' "$clone/counter.c"; }
restore() { git -C "$clone" checkout -q -- . && git -C "$clone" clean -qfdx; }

for attributes in with without; do
  echo "== a clone made with core.autocrlf=true, $attributes the page's .gitattributes"
  origin=$top/origin-$attributes
  mkdir -p "$origin/doc"
  cp "$here/counter.h" "$here/counter.c" "$here/CMakeLists.txt" "$origin"
  cp "$here/doc/CMakeLists.txt" "$here/doc/counter.txt" "$origin/doc"
  cp "$page_meson_build" "$origin/meson.build"
  cp "$page_meson_options" "$origin/meson_options.txt"
  sed "s|^\(  - repo: \).*|\1$hook_repo|; s|^\(    rev: \).*|\1v$version|" "$page_hook_config" \
    >"$origin/.pre-commit-config.yaml"
  [ "$attributes" = without ] || cp "$page_attributes" "$origin/.gitattributes"
  git init -q "$origin"
  git -C "$origin" add .
  git -C "$origin" commit -q -m counter
  clone=$top/clone-$attributes
  git -c core.autocrlf=true clone -q "$origin" "$clone"
  git -C "$clone" config core.autocrlf true
  if [ "$attributes" = with ]; then
    [ "$(crs "$clone/doc/counter.txt")" = 0 ] || fail "the page's .gitattributes let the checkout give the manual CR LF"
  else
    [ "$(crs "$clone/doc/counter.txt")" -gt 0 ] || fail "core.autocrlf=true gave the manual no CR LF: the checks below show nothing"
  fi

  # CMake: the installed docsift, then the CR LF one as the build's program.
  for program in installed "writing CR LF"; do
    build=$work/cmake-$attributes-${program// /-}
    host=()
    [ "$program" = installed ] || host=(-DDOCSIFT_HOST_PROGRAM="$crlf/docsift")
    cmake -S "$clone" -B "$build" -G Ninja -DCMAKE_PREFIX_PATH="$prefix" "${host[@]}" >"$work/log" 2>&1 ||
      { cat "$work/log"; fail "configure failed"; }
    [ "$program" = installed ] || log_holds "docsift for the manuals: $crlf/docsift, as DOCSIFT_HOST_PROGRAM says"
    cmake --build "$build" >/dev/null
    ctest --test-dir "$build" --output-on-failure -R counter_manual_is_current >"$work/log" 2>&1 ||
      { cat "$work/log"; fail "CMake's check, docsift $program: a manual whose line ends alone differ failed"; }
    change_section
    cmake --build "$build" >/dev/null
    must_fail "CMake's check, docsift $program: a changed section passed" \
      ctest --test-dir "$build" --output-on-failure -R counter_manual_is_current
    names_changed_line
    cmake --build "$build" --target counter_manual_update >/dev/null
    [ "$(crs "$clone/doc/counter.txt")" = 0 ] || fail "counter_manual_update, docsift $program, wrote CRs"
    ctest --test-dir "$build" -R counter_manual_is_current >/dev/null || fail "the refreshed manual failed its check"
    restore
  done
  echo "ok: CMake's check passes a manual whose line ends alone differ and names the changed line; the update writes no CR, with either docsift"

  # Meson: the CR LF docsift, first on PATH, found by the page's find_program.
  build=$work/meson-$attributes
  PATH=$crlf:$without_docsift meson setup "$build" "$clone" >"$work/log" 2>&1 ||
    { cat "$work/log"; fail "meson setup failed"; }
  log_holds "Program docsift found: YES ($crlf/docsift)"
  PATH=$crlf:$without_docsift meson compile -C "$build" >/dev/null
  [ "$(crs "$build/counter.txt")" -gt 0 ] || fail "Meson's manual was not made by the CR LF docsift"
  PATH=$crlf:$without_docsift meson test -C "$build" >"$work/log" 2>&1 ||
    { cat "$work/log"; fail "Meson's check: a manual whose line ends alone differ failed"; }
  change_section
  must_fail "Meson's check: a changed section passed" \
    env PATH="$crlf:$without_docsift" meson test -C "$build" --print-errorlogs
  names_changed_line
  log_holds "The committed manual is not what the sources give." "  to refresh it:"
  PATH=$crlf:$without_docsift meson compile -C "$build" counter-manual-update >/dev/null
  [ "$(crs "$clone/doc/counter.txt")" = 0 ] || fail "counter-manual-update wrote CRs"
  PATH=$crlf:$without_docsift meson test -C "$build" >/dev/null || fail "the refreshed manual failed Meson's check"
  restore
  rm -rf "$build"
  echo "ok: Meson's check passes a manual whose line ends alone differ and names the changed line; the update writes no CR"

  # The hook, with the CR LF docsift on PATH.
  in_clone() { (cd "$clone" && PATH=$crlf:$without_docsift "$@"); }
  in_clone pre-commit run --all-files >"$work/log" 2>&1 ||
    { cat "$work/log"; fail "the hook: a manual whose line ends alone differ failed"; }
  git -C "$clone" diff --quiet || fail "the hook changed a manual whose line ends alone differ"
  in_clone pre-commit install >/dev/null
  change_section
  git -C "$clone" add counter.c
  must_fail "the hook passed a changed section" in_clone git commit -q -m "a section changed"
  names_changed_line
  log_holds "docsift-manual: refreshed doc/counter.txt from the sources as staged"
  [ "$(crs "$clone/doc/counter.txt")" = 0 ] || fail "the hook wrote CRs"
  git -C "$clone" add doc/counter.txt
  in_clone git commit -q -m "a section changed" >"$work/log" 2>&1 || { cat "$work/log"; fail "the refreshed manual was refused"; }
  git -C "$clone" show HEAD:doc/counter.txt >"$work/committed"
  [ "$(crs "$work/committed")" = 0 ] || fail "the commit holds CRs"
  grep -q 'count one step up' "$work/committed" || fail "the commit lacks the refreshed manual"
  in_clone pre-commit uninstall >/dev/null
  echo "ok: the hook passes a manual whose line ends alone differ and names the changed line; it writes no CR, and the commit holds none"
done

doc_blocks_done
