# shellcheck shell=bash disable=SC2034,SC2154  # sets what its callers use; they set size
# The benchmarks' cases, made once in build/bench/corpus and kept: sourced by compare.sh,
# after the bench preset is built, with `size` set. Sets sources, long_line, one_line,
# header_files and header_count.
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
header_files=$(find "$headers" -name '*.h' | sort | tr '\n' ' ')
header_count=$(find "$headers" -name '*.h' | wc -l)
