// Every version of the block index against a byte-by-byte reading of what it must mark, on
// texts that put each kind of byte at every offset of a 64-byte window.

#include "line_scan.hpp"

#include <gtest/gtest.h>

#include <array>
#include <random>
#include <string>
#include <vector>

namespace {

using docsift::line_scan;
using docsift::max_piece;

struct index {
  std::vector<std::uint64_t> newline_bits;
  std::vector<std::uint64_t> start_bits;
  bool special = false;
  bool operator==(const index&) const = default;
};

// The plain reading: walk the pieces one byte at a time.
index expected_index(const std::string& text, const std::string& prefix) {
  const std::size_t words = (text.size() + 63) / 64;
  index expected{std::vector<std::uint64_t>(words), std::vector<std::uint64_t>(words)};
  std::size_t piece = 0;  // where the piece that holds the byte began
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (i == piece && !prefix.empty()) {
      bool begins = true;
      for (std::size_t k = 0; k < prefix.size() && i + k < text.size(); ++k)
        begins = begins && text[i + k] == prefix[k];
      if (begins) expected.start_bits[i / 64] |= std::uint64_t{1} << (i % 64);
    }
    if (text[i] == '\n') expected.newline_bits[i / 64] |= std::uint64_t{1} << (i % 64);
    if (text[i] == '\n' || i + 1 - piece == max_piece) piece = i + 1;
    if (text[i] == '\r' || text[i] == '\x1a' || text[i] == '\0') expected.special = true;
  }
  return expected;
}

index actual_index(const line_scan& scan, const std::string& text, const std::string& prefix) {
  const std::size_t words = (text.size() + 63) / 64;
  // Poisoned, so that a word left unwritten shows.
  std::vector<std::uint64_t> newline_bits(words + 1, 0x5a5a5a5a5a5a5a5a);
  std::vector<std::uint64_t> start_bits(words + 1, 0x5a5a5a5a5a5a5a5a);
  index actual;
  actual.special = scan.index_text(text.data(), text.size(), prefix.data(), prefix.size(),
                                   newline_bits.data(), start_bits.data());
  EXPECT_EQ(newline_bits[words], 0x5a5a5a5a5a5a5a5a) << "wrote past the last word";
  EXPECT_EQ(start_bits[words], 0x5a5a5a5a5a5a5a5a) << "wrote past the last word";
  newline_bits.resize(words);
  start_bits.resize(words);
  actual.newline_bits = newline_bits;
  actual.start_bits = prefix.empty() ? std::vector<std::uint64_t>(words) : start_bits;
  return actual;
}

void expect_same_index(const std::string& text, const std::string& prefix, const char* what) {
  const index expected = expected_index(text, prefix);
  for (const line_scan* scan : docsift::line_scans()) {
    SCOPED_TRACE(testing::Message() << what << ", " << scan->name << ", size " << text.size()
                                    << ", prefix \"" << prefix << "\"");
    ASSERT_EQ(actual_index(*scan, text, prefix), expected);
  }
}

// A text that holds nothing the index looks for, so that a case can plant what it tests.
std::string plain_text(std::size_t size) {
  std::string text(size, 'x');
  for (std::size_t i = 0; i < size; ++i)
    text[i] = static_cast<char>('a' + i % 26);
  return text;
}

TEST(LineScan, EveryOffsetOfAWindow) {
  for (std::size_t size : {1, 2, 3, 63, 64, 65, 66, 127, 128, 129, 200}) {
    for (std::size_t at = 0; at < size; ++at) {
      // What the index looks for, and bytes that differ from one of those in a bit or
      // two: other control bytes, and the same with the high bit set.
      for (const char byte : {'\n', '\r', '\x1a', '\0', '\t', '\b', '\f', '\x1f', '\x8a', '\x8d',
                              '\x9a', '\x80', '\xff'}) {
        std::string text = plain_text(size);
        text[at] = byte;
        expect_same_index(text, "", "one byte");
      }
      // A byte above 0x7F (UTF-8, Latin-1) just before and just after each byte the index
      // looks for, so that the pair falls on every position within a 64-bit word: where
      // the word version adds across bytes, a high bit must not carry into the next one.
      if (at + 1 < size) {
        for (const char high : {'\x80', '\xc3', '\xe9', '\xff'}) {
          for (const char byte : {'\n', '\r', '\x1a', '\0'}) {
            for (const bool high_first : {true, false}) {
              std::string text = plain_text(size);
              text[at] = high_first ? high : byte;
              text[at + 1] = high_first ? byte : high;
              expect_same_index(text, "", "a high byte beside one the index looks for");
            }
          }
        }
      }
      // The prefix, whole or cut off by the end, after a newline or at the very start.
      std::string text = plain_text(size);
      if (at > 0) text[at - 1] = '\n';
      text.replace(at, 3, "/*m");
      text.resize(size);
      for (const char* prefix : {"/", "/*", "/*m", "/*x"})
        expect_same_index(text, prefix, "prefix");
    }
  }
}

// Lines longer than a piece are cut every max_piece bytes, wherever that falls in a window.
TEST(LineScan, PiecesOfLongLines) {
  for (std::size_t first_line : {0, 1, 62, 63, 64, 65, 100}) {
    for (std::size_t long_line : {200, 254, 255, 256, 509, 510, 511, 1000, 1021}) {
      std::string text = plain_text(first_line + long_line + 300);
      if (first_line > 0) text[first_line - 1] = '\n';
      text[first_line + long_line] = '\n';
      // A prefix at each cut, a byte after it, and a byte before the next; and where a
      // shorter line would have been cut, had it gone on.
      for (std::size_t cut = first_line; cut < first_line + long_line; cut += max_piece) {
        for (std::size_t at : {cut, cut + 1, cut + max_piece - 1}) {
          if (at + 2 < first_line + long_line) text.replace(at, 2, "/*");
        }
      }
      text.replace(first_line + max_piece, 2, "/*");
      expect_same_index(text, "/*", "long line");
    }
  }
}

TEST(LineScan, GeneratedTexts) {
  std::mt19937 random(64);  // NOLINT(cert-msc32-c,cert-msc51-cpp): a failure must repeat
  const std::string alphabet = "\n\n\n//**mm xyz\t\x8a\r\x1a";
  for (int run = 0; run < 3000; ++run) {
    // Short lines, lines about a piece long, or lines longer than a piece.
    const unsigned keep_newline = std::array{1000, 8, 0}[random() % 3];
    std::string text;
    for (std::size_t size = random() % 700; text.size() < size;) {
      const char byte = alphabet[random() % alphabet.size()];
      text += byte == '\n' && random() % 1000 >= keep_newline ? 'x' : byte;
    }
    if (random() % 4 == 0) text.insert(random() % (text.size() + 1), 1, '\0');
    const std::string prefixes[] = {"", "/", "/*", "/*m"};
    expect_same_index(text, prefixes[random() % 4], "generated");
  }
}

#ifdef DOCSIFT_FASTEST_SCAN
// A build that quietly fell back to a slower version would pass every other test.
TEST(LineScan, FastestIsTheBuildsOwn) {
  EXPECT_STREQ(docsift::fastest_line_scan().name, DOCSIFT_FASTEST_SCAN);
  EXPECT_STREQ(docsift::line_scans().back()->name, DOCSIFT_FASTEST_SCAN);
}
#endif

}  // namespace
