#!/usr/bin/env bash
# Every link from one document to another resolves where the documents are: in each
# Markdown file named, and each under a folder named, the links that are not addresses
# (https:, mailto:) nor within the page (#...) name a file or folder that is there, beside
# the document. Run on the sources, and on each install and package, whose documents are
# read where they are installed.
#
#   tests/docs/links.sh FILE|FOLDER...
set -euo pipefail
broken=""
for folder in "$@"; do
  [ -e "$folder" ] || { echo "FAILED: no file or folder $folder"; exit 1; }
  count=0
  while IFS= read -r -d '' document; do
    count=$((count + 1))
    while IFS= read -r target; do
      case $target in *:* | '#'*) continue ;; esac
      [ -e "$(dirname "$document")/${target%%#*}" ] || broken+="  $document: $target"$'\n'
    done < <(grep -o '\]([^)]*)' "$document" | sed 's/^](\(.*\))$/\1/')
  done < <(find "$folder" -name '*.md' -print0)
  [ "$count" -gt 0 ] || { echo "FAILED: no document in $folder"; exit 1; }
done
[ -z "$broken" ] || { printf 'FAILED: links that lead nowhere:\n%s' "$broken"; exit 1; }
