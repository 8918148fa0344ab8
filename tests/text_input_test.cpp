#include "text_input.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "memory_streams.hpp"

namespace {

using docsift::min_block;
using docsift::text_reader;
using docsift::testing::memory_source;
using namespace std::string_literals;

struct reading {
  std::vector<std::string> pieces;
  bool failed = false;
  bool at_end = false;
  std::size_t reads_after_end = 0;
};

reading read_all(std::string_view raw, std::size_t chunk, std::size_t block_size,
                 std::size_t fail_at = SIZE_MAX) {
  memory_source source(raw, chunk, fail_at);
  std::vector<char> block(block_size);
  text_reader reader(source, block);
  reading result;
  while (auto piece = reader.next_piece())
    result.pieces.emplace_back(*piece);
  // Asking again after the end must neither invent a piece nor read again.
  EXPECT_FALSE(reader.next_piece());
  result.failed = reader.failed();
  result.at_end = reader.at_end();
  result.reads_after_end = source.reads_after_end;
  return result;
}

std::string repeat(char byte, std::size_t count) {
  return std::string(count, byte);
}

struct piece_case {
  const char* name;
  std::string raw;
  std::vector<std::string> pieces;
  std::size_t fail_at = SIZE_MAX;
};

// Every case is read through several chunk and block sizes, so that pieces straddle reads
// and blocks at every offset the case allows.
TEST(TextReader, CutsTextIntoPieces) {
  const std::string x254 = repeat('x', 254), x255 = repeat('x', 255);
  const std::vector<piece_case> cases = {
      {"empty", "", {}},
      {"lines", "a\nbc\n\n", {"a\n", "bc\n", "\n"}},
      {"last line without newline", "a\nbc", {"a\n", "bc"}},
      {"254 and newline is one piece", x254 + "\n", {x254 + "\n"}},
      {"255 leaves the newline alone", x255 + "\n", {x255, "\n"}},
      {"256 splits", x255 + "y\n", {x255, "y\n"}},
      {"510 and 511", x255 + x255 + "\n" + x255 + x255 + "z", {x255, x255, "\n", x255, x255, "z"}},
      {"carriage returns vanish", "a\r\nb\rc\r\n\r", {"a\n", "bc\n"}},
      {"only carriage returns", "\r\r\r", {}},
      {"the limit counts bytes without carriage returns",
       std::string("\r") + x254 + "\r\r\n",
       {x254 + "\n"}},
      {"Ctrl-Z ends the text",
       "a\nb\x1a"
       "c\n",
       {"a\n", "b"}},
      {"Ctrl-Z first",
       "\x1a"
       "a\n",
       {}},
      {"NUL is an ordinary byte", "a\0b\n\0"s, {"a\0b\n"s, "\0"s}},
      {"failure cuts the piece short", "abc\ndef\nghi", {"abc\n", "de"}, 6},
      {"failure before any byte", "abc\n", {}, 0},
      {"failure in a long line", x255 + x255, {x255, "xxx"}, 258},
  };
  for (const piece_case& c : cases) {
    for (std::size_t chunk : {std::size_t{1}, std::size_t{3}, std::size_t{256}, SIZE_MAX}) {
      for (std::size_t block_size : {min_block, min_block + 1, std::size_t{4096}}) {
        SCOPED_TRACE(testing::Message()
                     << c.name << ", chunk " << chunk << ", block " << block_size);
        const reading result = read_all(c.raw, chunk, block_size, c.fail_at);
        EXPECT_EQ(result.pieces, c.pieces);
        const bool fails = c.fail_at != SIZE_MAX;
        EXPECT_EQ(result.failed, fails);
        EXPECT_EQ(result.at_end, !fails);
        EXPECT_LE(result.reads_after_end, 1u) << "the source was read again after its end";
      }
    }
  }
}

// The scanner asks at_end() right after a piece: it must tell whether that piece met the end.
TEST(TextReader, AtEndOnlyOnceAPieceMeetsTheEnd) {
  memory_source source("a\nb");
  std::vector<char> block(min_block);
  text_reader reader(source, block);
  ASSERT_EQ(reader.next_piece(), "a\n");
  EXPECT_FALSE(reader.at_end());
  ASSERT_EQ(reader.next_piece(), "b");
  EXPECT_TRUE(reader.at_end());

  memory_source ends_in_newline("a\n");
  text_reader second(ends_in_newline, block);
  ASSERT_EQ(second.next_piece(), "a\n");
  EXPECT_FALSE(second.at_end());
  EXPECT_FALSE(second.next_piece());
  EXPECT_TRUE(second.at_end());
}

// A terminal or a pipe hands over a line at a time: a piece that is there must come out
// without waiting for the next read.
TEST(TextReader, HandsOutALineWithoutReadingFurther) {
  memory_source source("first\nsecond\n", 6);
  std::vector<char> block(min_block);
  text_reader reader(source, block);
  ASSERT_EQ(reader.next_piece(), "first\n");
  EXPECT_EQ(source.position, 6u);
}

}  // namespace
