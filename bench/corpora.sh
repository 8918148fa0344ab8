# shellcheck shell=bash disable=SC2034,SC2154  # sets what its callers use; they set size
# The benchmarks' cases, made once in build/bench/corpus and kept: sourced by compare.sh,
# after the bench preset is built, with `size` set. Sets sources, long_line, one_line; and
# for the many-file cases their folders, headers, system_headers and system_comments (the
# last two hold files of the same names), the names of their files within them (a run
# from each folder keeps its command line short), header_files and system_header_files,
# and their counts, header_count and system_header_count.
corpora=build/bench/corpus
mkdir -p "$corpora"
sources=$corpora/sources-$size.c
long_line=$corpora/long-line-$size.c
one_line=$corpora/one-line.c
headers=$corpora/headers
[ -s "$sources" ] || build/bench/bench/make_corpus "$size" >"$sources"
[ -s "$long_line" ] || build/bench/bench/make_corpus --long-line "$size" >"$long_line"
[ -s "$one_line" ] || echo 'int answer = 42;' >"$one_line"
if [ ! -d "$headers" ]; then
  # 3000 headers of about 8 KiB, cut at line ends from a corpus of the same kind.
  mkdir -p "$headers"
  build/bench/bench/make_corpus 24M | (cd "$headers" && split -C 8192 -d -a 4 --additional-suffix=.h - h)
fi
header_files=$(cd "$headers" && find . -name '*.h' | sort | tr '\n' ' ')
header_count=$(find "$headers" -name '*.h' | wc -l)
# The first 4000 headers of this machine's /usr/include in name order, each with a short
# section in front: a real library's manual is made from many small files, where the cost
# is in the system calls for each.
system_headers=$corpora/system-headers
if [ ! -d "$system_headers" ]; then
  mkdir -p "$system_headers"
  number=0
  while IFS= read -r header; do
    number=$((number + 1))
    {
      printf '/*man-start*\nHeader: %s\n**man-end*/\n' "${header#/usr/include/}"
      cat "$header"
    } >"$system_headers/$(printf '%04d' "$number").h"
  done < <(find /usr/include -name '*.h' -type f | LC_ALL=C sort | head -n 4000)
fi
system_header_files=$(cd "$system_headers" && find . -name '*.h' | sort | tr '\n' ' ')
system_header_count=$(find "$system_headers" -name '*.h' | wc -l)
# The same headers as a library that documents everything would write them: every comment
# that begins a line made a section of its own, its lines the section's text.
system_comments=$corpora/system-comments
if [ ! -d "$system_comments" ]; then
  mkdir -p "$system_comments"
  for header in "$system_headers"/*.h; do
    awk '!open && /^[ \t]*\/\*/ { print "/*man-start*"; open = 1 }
      { print }
      open && /\*\// { print "**man-end"; open = 0 }' "$header" >"$system_comments/${header##*/}"
  done
fi
