// Writes a benchmark corpus to standard output: make_corpus [--long-line] [size[K|M|G]]

#include <cstdio>
#include <cstdlib>
#include <string>

#include "corpus.hpp"

int main(int argc, char* argv[]) {
  using docsift::bench::corpus_shape;
  corpus_shape shape = corpus_shape::sources;
  std::uint64_t size = 256ULL << 20;
  for (int i = 1; i < argc; ++i) {
    const std::string argument = argv[i];
    if (argument == "--long-line") {
      shape = corpus_shape::long_line;
      continue;
    }
    char* unit = nullptr;
    // unit is left at the first character after the digits: "64M" gives 64 and "M", which the
    // shift turns into 64 MiB.
    size = std::strtoull(argument.c_str(), &unit, 10);
    const std::string suffix = unit;
    if (suffix == "K")
      size <<= 10;
    else if (suffix == "M")
      size <<= 20;
    else if (suffix == "G")
      size <<= 30;
    else if (!suffix.empty() || size == 0) {
      static_cast<void>(std::fputs("usage: make_corpus [--long-line] [size[K|M|G]]\n", stderr));
      return 2;
    }
  }
  bool failed = false;
  docsift::bench::generate_corpus(shape, size, [&](std::string_view chunk) {
    // After one short write the remaining chunks are still generated, but no longer written.
    failed = failed || std::fwrite(chunk.data(), 1, chunk.size(), stdout) != chunk.size();
  });
  // Closing comes first in the condition so that it happens even after a failure. It flushes what
  // stdio still holds, and a full disk may show only then.
  if (std::fclose(stdout) != 0 || failed) {
    std::perror("make_corpus");
    return 1;
  }
  return 0;
}
