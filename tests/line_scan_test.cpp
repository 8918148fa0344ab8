// Every version of the block index against a byte-by-byte reading of what it must mark, on
// texts that put each kind of byte at every offset of a 64-byte window.

#include "line_scan.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace {

using docsift::line_scan;

struct index {
  std::vector<std::uint64_t> newline_bits;
  std::vector<std::uint64_t> mark_bits;
  bool special = false;
  bool operator==(const index&) const = default;
};

// The plain reading, one byte at a time.
index expected_index(const std::string& text, const std::string& mark) {
  const std::size_t words = (text.size() + 63) / 64;
  index expected{std::vector<std::uint64_t>(words), std::vector<std::uint64_t>(words)};
  for (std::size_t i = 0; i < text.size(); ++i) {
    const std::uint64_t bit = std::uint64_t{1} << (i % 64);
    if (text.compare(i, 3, mark) == 0) expected.mark_bits[i / 64] |= bit;
    if (text[i] == '\n') expected.newline_bits[i / 64] |= bit;
    if (text[i] == '\r' || text[i] == '\x1a' || text[i] == '\0') expected.special = true;
  }
  return expected;
}

index actual_index(const line_scan& scan, const std::string& text, const std::string& mark) {
  const std::size_t words = (text.size() + 63) / 64;
  // Poisoned, so that a word left unwritten shows.
  std::vector<std::uint64_t> newline_bits(words + 1, 0x5a5a5a5a5a5a5a5a);
  std::vector<std::uint64_t> mark_bits(words + 1, 0x5a5a5a5a5a5a5a5a);
  index actual;
  actual.special =
      scan.index_text(text.data(), text.size(), mark.data(), newline_bits.data(), mark_bits.data());
  EXPECT_EQ(newline_bits[words], 0x5a5a5a5a5a5a5a5a) << "wrote past the last word";
  EXPECT_EQ(mark_bits[words], 0x5a5a5a5a5a5a5a5a) << "wrote past the last word";
  newline_bits.resize(words);
  mark_bits.resize(words);
  actual.newline_bits = newline_bits;
  actual.mark_bits = mark_bits;
  return actual;
}

void expect_same_index(const std::string& text, const std::string& mark, const char* what) {
  const index expected = expected_index(text, mark);
  for (const line_scan* scan : docsift::line_scans()) {
    SCOPED_TRACE(testing::Message() << what << ", " << scan->name << ", size " << text.size()
                                    << ", mark \"" << mark << "\"");
    ASSERT_EQ(actual_index(*scan, text, mark), expected);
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
  for (std::size_t size : {1, 2, 3, 63, 64, 65, 66, 67, 127, 128, 129, 130, 200}) {
    for (std::size_t at = 0; at < size; ++at) {
      // What the index looks for, and bytes that differ from one of those in a bit or
      // two: other control bytes, and the same with the high bit set.
      for (const char byte : {'\n', '\r', '\x1a', '\0', '\t', '\b', '\f', '\x1f', '\x8a', '\x8d',
                              '\x9a', '\x80', '\xff', '/', '*', 'm'}) {
        std::string text = plain_text(size);
        text[at] = byte;
        expect_same_index(text, "/*m", "one byte");
      }
      // A byte above 0x7F (UTF-8, Latin-1) just before and just after each byte the index
      // looks for, so that the pair falls on every position within a 64-bit word: where
      // the word version adds across bytes, a high bit must not carry into the next one.
      if (at + 1 < size) {
        for (const char high : {'\x80', '\xc3', '\xe9', '\xff'}) {
          for (const char byte : {'\n', '\r', '\x1a', '\0', '/'}) {
            for (const bool high_first : {true, false}) {
              std::string text = plain_text(size);
              text[at] = high_first ? high : byte;
              text[at + 1] = high_first ? byte : high;
              expect_same_index(text, "/*m", "a high byte beside one the index looks for");
            }
          }
        }
      }
      // The mark, whole or cut off by the end, and the same bytes in another order.
      for (const char* planted : {"/*m", "/*x", "/xm", "*/m", "//*m", "/*/*m", "/* "}) {
        std::string text = plain_text(size);
        text.replace(at, std::strlen(planted), planted);
        text.resize(size);
        expect_same_index(text, "/*m", "mark");
        expect_same_index(text, "/* ", "a mark that ends in a space, as the end is padded");
      }
    }
  }
}

TEST(LineScan, GeneratedTexts) {
  std::mt19937 random(64);  // NOLINT(cert-msc32-c,cert-msc51-cpp): a failure must repeat
  const std::string alphabet = "\n\n\n//**mm xyz\t\x8a\r\x1a";
  for (int run = 0; run < 3000; ++run) {
    std::string text;
    for (std::size_t size = random() % 700; text.size() < size;)
      text += alphabet[random() % alphabet.size()];
    if (random() % 4 == 0) text.insert(random() % (text.size() + 1), 1, '\0');
    // One that ends in a space, which the end of a block is padded with.
    const std::string marks[] = {"/*m", "**m", "//*", "mmm", "/* "};
    expect_same_index(text, marks[random() % 5], "generated");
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
