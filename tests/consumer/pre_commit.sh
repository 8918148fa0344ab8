#!/usr/bin/env bash
# The pre-commit hook, offline, in a git repository of the consumer library whose
# .pre-commit-config.yaml is the block of docs/committed-manual.md word for word, but for
# `repo:`, a git repository of docsift's files as they stand here, and `rev:`, its commit.
# A stale manual fails `pre-commit run --all-files`, which leaves the right bytes in it and
# nothing else changed; the next run passes and leaves the manual alone; a source replaced
# by a folder fails with docsift's message and leaves the manual as it was; a commit with a
# changed section is refused until the refreshed manual is staged. And the hook refuses to
# run with no docsift on PATH, or one older than 1.1, and says why.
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

# docsift's files as they stand here, committed in a repository of their own.
hook_repo=$top/docsift-repository
mkdir "$hook_repo"
tar -xzf "$archive" -C "$hook_repo" --strip-components=1
git init -q "$hook_repo"
git -C "$hook_repo" add .
git -C "$hook_repo" commit -q -m docsift
hook_commit=$(git -C "$hook_repo" rev-parse HEAD)

# The consumer library, its manual committed stale, and the page's configuration.
config=$snippets/committed-manual/files/.pre-commit-config.yaml
[ -f "$config" ] || fail "docs/committed-manual.md has no .pre-commit-config.yaml block"
library=$top/library
mkdir -p "$library/doc"
cp "$here/counter.h" "$here/counter.c" "$library"
sed 's/count one up/count one up (stale)/' "$here/doc/counter.txt" >"$library/doc/counter.txt"
sed -e "s|^\(  - repo: \).*|\1$hook_repo|" -e "s|^\(    rev: \).*|\1$hook_commit|" "$config" \
  >"$library/.pre-commit-config.yaml"
[ "$(diff "$config" "$library/.pre-commit-config.yaml" | grep -c '^[<>]')" = 4 ] ||
  fail "more than repo: and rev: changed in the page's configuration"
git init -q "$library"
git -C "$library" add .
git -C "$library" commit -q -m library
in_library() { (cd "$library" && "$@"); }

echo "== pre-commit, the page's hook"
must_fail "a stale manual passed the hook" in_library pre-commit run --all-files
log_holds "refreshed doc/counter.txt"
cmp "$library/doc/counter.txt" "$here/doc/counter.txt" || fail "the hook did not write the right manual"
[ "$(git -C "$library" status --porcelain)" = " M doc/counter.txt" ] ||
  fail "the hook changed more than the manual: $(git -C "$library" status --porcelain)"
git -C "$library" commit -q -am "the manual refreshed"
manual_time=$(mtime "$library/doc/counter.txt")
sleep 1.1
in_library pre-commit run --all-files >"$work/log" 2>&1 || { cat "$work/log"; fail "a current manual failed the hook"; }
[ "$(mtime "$library/doc/counter.txt")" = "$manual_time" ] || fail "a current manual was written again"
echo "ok: a stale manual fails the hook, which writes the right bytes and nothing else; the next run passes, the manual left alone"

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
sed -i 's/count one up/count one step up/' "$library/counter.c"
git -C "$library" add counter.c
must_fail "a commit with a changed section passed with the manual stale" git -C "$library" commit -m "a section changed"
log_holds "refreshed doc/counter.txt"
git -C "$library" add doc/counter.txt
git -C "$library" commit -q -m "a section changed" >"$work/log" 2>&1 || { cat "$work/log"; fail "the commit with its manual staged was refused"; }
git -C "$library" show HEAD:doc/counter.txt | grep -q 'count one step up' || fail "the commit lacks the refreshed manual"
[ -z "$(git -C "$library" status --porcelain)" ] || fail "something was left out of the commit"
echo "ok: a commit with a changed section is refused until the refreshed manual is staged"

must_fail "the hook passed with no docsift on PATH" \
  in_library env PATH="$without_docsift" pre-commit run --all-files
log_holds "docsift-manual: docsift is not on PATH. The hook builds nothing"
old=$top/old-docsift
mkdir "$old"
printf '#!/bin/sh\nprintf "\\nDOCSIFT 1.0.0: manual-section extractor\\n" >&2\nexit 1\n' >"$old/docsift"
chmod +x "$old/docsift"
must_fail "the hook passed with docsift 1.0.0" \
  in_library env PATH="$old:$without_docsift" pre-commit run --all-files
log_holds "is docsift 1.0; the hook needs 1.1 or later."
echo "ok: with no docsift on PATH, or one older than 1.1, the hook fails and says why"
