#!/usr/bin/env bash
# The pre-commit hook, offline, in a git repository of the consumer library whose
# .pre-commit-config.yaml is the block of docs/committed-manual.md word for word, but for
# `repo:`, a git repository of docsift's files as they stand here, tagged as
# docs/releasing.md tags a release, so that the block's `rev:` names it. A stale manual
# fails `pre-commit run --all-files`, which leaves the right bytes in it, with the mode a
# new file gets, and nothing else changed; the next run passes and leaves the manual alone;
# a source replaced by a folder fails with docsift's message and leaves the manual as it
# was. At commit time: a commit with a changed section is refused until the refreshed
# manual is staged, as the hook's message says, after `git commit` and after
# `git commit -a`; a manual edited by hand alone is refused and put right; a source
# deleted or renamed is refused with docsift's message. And the hook refuses to run with
# no docsift on PATH, or one older than 1.1, and says why, and runs with any later one.
# docsift's repository cloned with core.autocrlf=true, as pre-commit clones it for a user
# who has that, keeps every file as committed, and the hook runs from pre-commit's checkout
# (and would not, were the line of .gitattributes that keeps text LF gone).
#
#   tests/consumer/pre_commit.sh PREFIX
set -euo pipefail
prefix=$(realpath "$1")
here=$(cd "$(dirname "$0")" && pwd)
repo=$(cd "$here/../.." && pwd)
# shellcheck source=tests/consumer/common.sh
source "$here/common.sh"

export PATH="$prefix/bin:$PATH" PRE_COMMIT_HOME=$top/pre-commit-home
export GIT_AUTHOR_NAME=test GIT_AUTHOR_EMAIL=test@localhost
export GIT_COMMITTER_NAME=test GIT_COMMITTER_EMAIL=test@localhost
without_docsift=$(path_without_docsift)

# docsift's files as they stand here, committed in a repository of their own and tagged
# by the release page's command.
hook_repo=$top/docsift-repository
docsift_repository "$hook_repo"
doc_block docs/releasing.md "git tag -a v$version -m 'docsift $version'"
(cd "$hook_repo" && sh -e "$block")

# The consumer library, its manual committed stale, and the page's configuration.
doc_block docs/committed-manual.md "# .pre-commit-config.yaml"
config=$block
library=$top/library
mkdir -p "$library/doc"
cp "$here/counter.h" "$here/counter.c" "$library"
sed 's/count one up/count one up (stale)/' "$here/doc/counter.txt" >"$library/doc/counter.txt"
sed "s|^\(  - repo: \).*|\1$hook_repo|" "$config" >"$library/.pre-commit-config.yaml"
[ "$(diff "$config" "$library/.pre-commit-config.yaml" | grep -c '^[<>]')" = 2 ] ||
  fail "more than repo: changed in the page's configuration"
git init -q "$library"
git -C "$library" add .
git -C "$library" commit -q -m library
in_library() { (cd "$library" && "$@"); }
refreshed="docsift-manual: refreshed doc/counter.txt from the sources as staged; git add doc/counter.txt and commit again (after git commit -a: git commit -a again)."

echo "== pre-commit, the page's hook, rev: the release's tag"
must_fail "a stale manual passed the hook" in_library sh -c 'umask 002 && pre-commit run --all-files'
log_holds "$refreshed"
cmp "$library/doc/counter.txt" "$here/doc/counter.txt" || fail "the hook did not write the right manual"
[ "$(stat -c %a "$library/doc/counter.txt")" = 664 ] ||
  fail "the refreshed manual's mode is $(stat -c %a "$library/doc/counter.txt"), not a new file's under umask 002"
[ "$(git -C "$library" status --porcelain)" = " M doc/counter.txt" ] ||
  fail "the hook changed more than the manual: $(git -C "$library" status --porcelain)"
git -C "$library" commit -q -am "the manual refreshed"
manual_time=$(mtime "$library/doc/counter.txt")
sleep 1.1
in_library pre-commit run --all-files >"$work/log" 2>&1 || { cat "$work/log"; fail "a current manual failed the hook"; }
[ "$(mtime "$library/doc/counter.txt")" = "$manual_time" ] || fail "a current manual was written again"
echo "ok: a stale manual fails the hook, which writes the right bytes, as a new file, and nothing else; the next run passes, the manual left alone"

rm "$library/counter.c"
mkdir "$library/counter.c"
must_fail "the hook passed with a folder in place of a source" in_library pre-commit run --all-files
log_matches "^Could not open counter\.c$"
cmp "$library/doc/counter.txt" "$here/doc/counter.txt" || fail "the manual was touched"
[ -z "$(find "$library/doc" -name '*.docsift-manual.*')" ] || fail "a partial manual was left behind"
rmdir "$library/counter.c"
git -C "$library" checkout -q counter.c
echo "ok: a source that does not open fails the hook with docsift's message, and the manual stays as it was"

in_library pre-commit install >/dev/null
# commit_refused <what it means if it passes> <git arguments>...: git refuses the commit.
commit_refused() {
  local meaning=$1
  shift
  must_fail "$meaning" in_library sh -c 'umask 022 && exec "$@"' sh git "$@"
}
# committed <git arguments>...: git takes the commit, and leaves nothing out of it.
committed() {
  in_library git "$@" >"$work/log" 2>&1 || { cat "$work/log"; fail "git $* was refused"; }
  [ -z "$(git -C "$library" status --porcelain)" ] || fail "something was left out of the commit"
}

sed -i 's/count one up/count one step up/' "$library/counter.c"
git -C "$library" add counter.c
commit_refused "a commit with a changed section passed with the manual stale" commit -m "a section changed"
log_holds "$refreshed"
[ "$(stat -c %a "$library/doc/counter.txt")" = 644 ] || fail "the refreshed manual is not a new file's mode under umask 022"
git -C "$library" add doc/counter.txt
committed commit -q -m "a section changed"
git -C "$library" show HEAD:doc/counter.txt | grep -q 'count one step up' || fail "the commit lacks the refreshed manual"

sed -i 's/count one step up/count one up again/' "$library/counter.c"
commit_refused "git commit -a with a changed section passed with the manual stale" commit -a -m "changed again"
log_holds "$refreshed"
committed commit -q -a -m "changed again"
git -C "$library" show HEAD:doc/counter.txt | grep -q 'count one up again' || fail "the commit -a lacks the refreshed manual"
echo "ok: a commit with a changed section is refused until the refreshed manual is staged, as the message says, after git commit and after git commit -a"

sed -i 's/count one up again/count one up by hand/' "$library/doc/counter.txt"
commit_refused "a manual edited by hand alone was committed" commit -q -a -m "the manual by hand"
log_holds "$refreshed"
git -C "$library" diff --quiet || fail "the hook did not put the manual right"
echo "ok: a manual edited by hand alone is refused and put right"

for change in "rm -q counter.c" "mv counter.c count.c"; do
  # shellcheck disable=SC2086 # the git command and its arguments, as words
  git -C "$library" $change
  commit_refused "a commit that ran git $change passed with the manual that holds counter.c's sections" \
    commit -q -m "git $change"
  log_matches "^Could not open counter\.c$"
  git -C "$library" reset -q --hard
  [ -f "$library/counter.c" ] || fail "counter.c was not put back"
done
echo "ok: a commit that deletes or renames a source is refused with docsift's message"

must_fail "the hook passed with no docsift on PATH" \
  in_library env PATH="$without_docsift" pre-commit run --all-files
log_holds "docsift-manual: docsift is not on PATH. The hook builds nothing"
# A docsift of another version: its banner, and otherwise the docsift under test.
other=$top/other-docsift
mkdir "$other"
for wanted in "0.9.0 refused" "1.0.9 refused" "1.1.0 runs" "1.2.0-dev runs" "1.10.0 runs" "2.0.0 runs"; do
  read -r other_version outcome <<<"$wanted"
  printf '#!/bin/sh\nif [ "$1" = -h ]; then printf "\\nDOCSIFT %s: manual-section extractor\\n" >&2; exit 1; fi\nexec "%s" "$@"\n' \
    "$other_version" "$prefix/bin/docsift" >"$other/docsift"
  chmod +x "$other/docsift"
  if [ "$outcome" = refused ]; then
    must_fail "the hook passed with docsift $other_version" \
      in_library env PATH="$other:$without_docsift" pre-commit run --all-files
    log_holds "is docsift ${other_version%.*}; the hook needs 1.1 or later."
  else
    in_library env PATH="$other:$without_docsift" pre-commit run --all-files >"$work/log" 2>&1 ||
      { cat "$work/log"; fail "the hook refused docsift $other_version"; }
  fi
done
echo "ok: with no docsift on PATH, or one older than 1.1, the hook fails and says why; 1.1, 1.2.0-dev, 1.10 and 2.0 it runs"

echo "== docsift's repository checked out with core.autocrlf=true, as pre-commit does for a user who has it"
autocrlf_home=$top/autocrlf-home
mkdir "$autocrlf_home"
printf '[core]\n\tautocrlf = true\n' >"$autocrlf_home/.gitconfig"
# with_autocrlf <command>...: as a user whose git config has core.autocrlf=true.
with_autocrlf() { HOME=$autocrlf_home "$@"; }
# Every file comes out of any checkout as committed: the hook, which sh runs, the scripts
# that bash runs, and the fixtures that the tests compare byte for byte.
with_autocrlf git clone -q "$hook_repo" "$top/autocrlf-clone"
[ "$(with_autocrlf git -C "$top/autocrlf-clone" config core.autocrlf)" = true ] || fail "the clone does not have core.autocrlf=true"
git -c core.autocrlf=false clone -q "$hook_repo" "$top/as-committed"
changed=$(diff -rq --exclude=.git "$top/as-committed" "$top/autocrlf-clone" || true)
[ -z "$changed" ] || fail "a checkout with core.autocrlf=true changed files: $changed"
# The hook from pre-commit's own checkout: a stale manual refreshed as ever.
sed -i 's/count one up again/count one up (stale)/' "$library/doc/counter.txt"
must_fail "a stale manual passed the hook checked out with core.autocrlf=true" \
  in_library with_autocrlf env PRE_COMMIT_HOME="$top/pre-commit-autocrlf" pre-commit run --all-files
log_holds "$refreshed"
git -C "$library" diff --quiet || fail "the hook checked out with core.autocrlf=true did not put the manual right"
# And so it fails where docsift's .gitattributes does not keep every text file LF: the
# checkout of the hook's repository then has CR LF.
without_line=$top/docsift-without-the-lf-line
cp -r "$hook_repo" "$without_line"
sed -i '/^\* text=auto eol=lf$/d' "$without_line/.gitattributes"
git -C "$without_line" commit -q -am "the line that keeps text LF dropped"
git -C "$without_line" tag -f -a "v$version" -m "docsift $version" >/dev/null
sed -i "s|^\(  - repo: \).*|\1$without_line|" "$library/.pre-commit-config.yaml"
sed -i 's/count one up again/count one up (stale)/' "$library/doc/counter.txt"
must_fail "the hook ran from a CR LF checkout" \
  in_library with_autocrlf env PRE_COMMIT_HOME="$top/pre-commit-without-line" pre-commit run --all-files
! grep -qF "$refreshed" "$work/log" || fail "the hook ran from a CR LF checkout"
checkout=$(dirname "$(dirname "$(find "$top/pre-commit-without-line" -path '*/hooks/docsift-manual' | head -1)")")
grep -q $'\r$' "$checkout/hooks/docsift-manual" || fail "the hook came out LF without the line: the check above shows nothing"
git -C "$library" checkout -q -- .
echo "ok: under core.autocrlf=true, docsift's checkout keeps every file as committed, and pre-commit's runs the hook; without the line of .gitattributes that keeps text LF it would not run"

doc_blocks_done
