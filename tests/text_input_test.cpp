#include "text_input.hpp"

#include <gtest/gtest.h>

#include <unistd.h>  // pipe, write, close

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "expected_output.hpp"
#include "file_io.hpp"
#include "memory_streams.hpp"
#include "reference_model.hpp"
#include "run_program.hpp"
#include "scanner.hpp"

namespace {

using docsift::min_block;
using docsift::text_reader;
using docsift::testing::memory_sink;
using docsift::testing::memory_source;
using namespace std::string_literals;

struct reading {
  std::vector<std::string> pieces;
  bool failed = false;
  bool at_end = false;
  std::size_t reads_after_end = 0;
};

// How the pieces are taken: one call each, or handed to a function up to a marker that
// never comes.
enum class taking { one_by_one, handed_on };

// Every piece holds a byte at least: a reader that hands out more pieces than there are
// bytes hands them out without end, and is stopped there.
reading read_all(std::string_view raw, std::size_t chunk, std::size_t block_size,
                 std::size_t fail_at, const docsift::line_scan& scan, taking how) {
  memory_source source(raw, chunk, fail_at);
  docsift::text_block block(block_size);
  text_reader reader(source, block, scan);
  reading result;
  const auto take = [&](std::string_view piece) {
    result.pieces.emplace_back(piece);
    EXPECT_LE(result.pieces.size(), raw.size()) << "more pieces than bytes";
    return result.pieces.size() <= raw.size();
  };
  if (how == taking::one_by_one) {
    while (auto piece = reader.next_piece()) {
      if (!take(*piece)) break;
    }
  } else {
    EXPECT_FALSE(reader.for_each_piece_before("\x7fnever", take));
  }
  // Asking again after the end must neither invent a piece nor read again.
  EXPECT_FALSE(reader.next_piece());
  result.failed = reader.failed();
  result.at_end = reader.at_end();
  result.reads_after_end = source.reads_after_end;
  return result;
}

// Every piece that begins with `marker`, found by skipping pieces or by handing them on.
std::vector<std::string> find_all(std::string_view raw, std::string_view marker, std::size_t chunk,
                                  std::size_t block_size, const docsift::line_scan& scan,
                                  taking how) {
  memory_source source(raw, chunk);
  docsift::text_block block(block_size);
  text_reader reader(source, block, scan);
  std::vector<std::string> found;
  std::size_t handed = 0;
  auto next = [&] {
    return how == taking::one_by_one ? reader.next_piece_beginning_with(marker)
                                     : reader.for_each_piece_before(marker, [&](std::string_view) {
                                         return ++handed <= raw.size();
                                       });
  };
  while (auto piece = next()) {
    found.emplace_back(*piece);
    if (found.size() > raw.size()) {
      ADD_FAILURE() << "more pieces than bytes";
      break;
    }
  }
  EXPECT_TRUE(reader.at_end());
  EXPECT_FALSE(reader.failed());
  return found;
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
  const std::string x254 = repeat('x', 254);
  const std::string x255 = repeat('x', 255);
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
      {"a NUL ends the text, not the piece", "a\0b\nc\n\0\0d"s, {"a", "c\n", ""}},
      {"failure cuts the piece short", "abc\ndef\nghi", {"abc\n", "de"}, 6},
      {"failure before any byte", "abc\n", {}, 0},
      {"failure in a long line", x255 + x255, {x255, "xxx"}, 258},
  };
  for (const piece_case& c : cases) {
    for (std::size_t chunk : {std::size_t{1}, std::size_t{3}, std::size_t{256}, SIZE_MAX}) {
      for (std::size_t block_size : {min_block, min_block + 1, std::size_t{4096}}) {
        for (const docsift::line_scan* scan : docsift::line_scans()) {
          for (const taking how : {taking::one_by_one, taking::handed_on}) {
            SCOPED_TRACE(testing::Message()
                         << c.name << ", chunk " << chunk << ", block " << block_size << ", "
                         << scan->name << (how == taking::one_by_one ? "" : ", handed on"));
            const reading result = read_all(c.raw, chunk, block_size, c.fail_at, *scan, how);
            EXPECT_EQ(result.pieces, c.pieces);
            const bool fails = c.fail_at != SIZE_MAX;
            EXPECT_EQ(result.failed, fails);
            EXPECT_EQ(result.at_end, !fails);
            EXPECT_LE(result.reads_after_end, 1u) << "the source was read again after its end";
          }
        }
      }
    }
  }
}

struct marker_case {
  const char* name;
  std::string raw;
  std::vector<std::string> found;  // every piece that begins with the marker, in order
};

// Looking for the marker must find exactly the pieces that begin with it, wherever they
// fall in reads and blocks, and nothing that merely holds it.
TEST(TextReader, FindsTheMarkerOnlyWherePiecesStart) {
  const std::string m = "<mark>";
  const std::string x255 = repeat('x', 255);
  const std::vector<marker_case> cases = {
      {"at line starts", "a\n<mark>1\nb<mark>\n<mark>2", {"<mark>1\n", "<mark>2"}},
      {"first in the text", "<mark>\n", {"<mark>\n"}},
      {"piece starts in a long line",
       repeat('y', 255) + "<mark>" + repeat('y', 249) + "<mark>A" + repeat('y', 248) + "<mark>B\n",
       {"<mark>" + repeat('y', 249), "<mark>A" + repeat('y', 248), "<mark>B\n"}},
      {"one byte off a piece start",
       repeat('y', 256) + "<mark>\n" + repeat('y', 254) + "<mark>\n",
       {}},
      {"after carriage returns", "\r\r" + repeat('y', 255) + "<ma\r\rrk>\r\n", {"<mark>\n"}},
      {"a NUL ends its text", "<mark>\0tail\n"s, {"<mark>"}},
      {"a NUL inside it", "<ma\0rk>\n"s, {}},
      {"a NUL before it", "a\0b\n<mark>\0c\n<mark>d\n"s, {"<mark>", "<mark>d\n"}},
      {"cut by the end of the text", "x\n<mar", {}},
      {"many on one long line, none where a piece starts",
       "z"s +
           [] {
             std::string many;
             for (int i = 0; i < 2000; ++i)
               many += "<mark>";
             return many;
           }(),
       {}},
  };
  for (const marker_case& c : cases) {
    for (std::size_t chunk : {std::size_t{1}, std::size_t{5}, std::size_t{300}, SIZE_MAX}) {
      for (std::size_t block_size : {min_block, std::size_t{777}, std::size_t{4096}}) {
        for (const docsift::line_scan* scan : docsift::line_scans()) {
          for (const taking how : {taking::one_by_one, taking::handed_on}) {
            SCOPED_TRACE(testing::Message()
                         << c.name << ", chunk " << chunk << ", block " << block_size << ", "
                         << scan->name << (how == taking::one_by_one ? "" : ", handed on"));
            EXPECT_EQ(find_all(c.raw, m, chunk, block_size, *scan, how), c.found);
          }
        }
      }
    }
  }
}

// A marker shorter than the prefix that a block's index matches.
TEST(TextReader, FindsAShortMarker) {
  const std::string raw = "a%\n%$b\n%\n$%\n%$";
  for (const docsift::line_scan* scan : docsift::line_scans()) {
    for (const taking how : {taking::one_by_one, taking::handed_on}) {
      SCOPED_TRACE(scan->name);
      EXPECT_EQ(find_all(raw, "%", SIZE_MAX, min_block, *scan, how),
                (std::vector<std::string>{"%$b\n", "%\n", "%$"}));
      EXPECT_EQ(find_all(raw, "%$", 2, min_block, *scan, how),
                (std::vector<std::string>{"%$b\n", "%$"}));
    }
  }
}

// The scanner asks at_end() right after a piece: it must tell whether that piece met the end.
TEST(TextReader, AtEndOnlyOnceAPieceMeetsTheEnd) {
  memory_source source("a\nb");
  docsift::text_block block(min_block);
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
  docsift::text_block block(min_block);
  text_reader reader(source, block);
  ASSERT_EQ(reader.next_piece(), "first\n");
  EXPECT_EQ(source.position, 6u);
}

// The first read made before any piece is asked for: the same pieces as without, and a
// first read that fails says so at once and then as any failed read does.
TEST(TextReader, FirstReadMadeEarly) {
  for (const std::size_t chunk : {std::size_t{2}, SIZE_MAX}) {
    memory_source source("a\nbc\nd", chunk);
    docsift::text_block block(min_block);
    text_reader reader(source, block);
    ASSERT_TRUE(reader.read_first_block());
    std::vector<std::string> pieces;
    while (auto piece = reader.next_piece())
      pieces.emplace_back(*piece);
    EXPECT_EQ(pieces, (std::vector<std::string>{"a\n", "bc\n", "d"}));
    EXPECT_TRUE(reader.at_end());
  }
  memory_source failing("abc\n", SIZE_MAX, 0);
  docsift::text_block block(min_block);
  text_reader reader(failing, block);
  EXPECT_FALSE(reader.read_first_block());
  EXPECT_FALSE(reader.next_piece_beginning_with("abc"));
  EXPECT_TRUE(reader.failed());
  EXPECT_FALSE(reader.at_end());
  EXPECT_EQ(failing.reads_after_end, 1u);
}

// Blocks of about 1 KiB, so that a small file spans many of them.
constexpr std::size_t small_block = 1024;

struct extraction {
  std::string out;
  std::string err;
  bool finished = false;
};

// The whole scan of `source` through a small block, as the program runs it.
extraction extract(docsift::byte_source& source) {
  docsift::text_block block(small_block);
  docsift::text_reader reader(source, block);
  memory_sink out_sink;
  memory_sink err_sink;
  std::vector<char> buffer(100);
  docsift::text_output out(out_sink, buffer, docsift::buffering::block);
  docsift::text_output errors(err_sink, {}, docsift::buffering::none);
  extraction result;
  result.finished = docsift::extract_sections(reader, "f.c", out, errors);
  out.flush();
  result.out = out_sink.written;
  result.err = err_sink.written;
  return result;
}

// Sections whose lines cross block boundaries, with carriage returns and a NUL, `size`
// bytes in all.
std::string sections_of_size(std::size_t size) {
  std::string text;
  for (int i = 0; text.size() < size; ++i) {
    text += "/*man-start*\r\nsection " + std::to_string(i) + "\n";
    text += repeat(static_cast<char>('a' + i % 26), static_cast<std::size_t>(i * 37 % 300)) + "\n";
    if (i % 5 == 0) text += "nul \0 here\n"s;
    text += "**man-end\n";
  }
  text.resize(size);
  return text;
}

// The file's end exactly at, just before and just after a block boundary; reads of whole
// blocks and of pieces that fall across them; and a read failing after each of the first
// blocks: the manual and the error of the plain reading, and no read after the end.
TEST(TextReader, WholeFileWhereverTheReadsEndOrFail) {
  for (const std::size_t size : {std::size_t{0}, small_block - 1, small_block, small_block + 1,
                                 5 * small_block - 1, 5 * small_block, 20 * small_block + 7}) {
    const std::string input = sections_of_size(size);
    for (const std::size_t chunk : {SIZE_MAX, small_block, std::size_t{1000}, std::size_t{1}}) {
      for (const std::size_t failing_block : {0, 1, 2, 3, 4, 5, 8, -1}) {
        const std::size_t fail_at =
            failing_block == std::size_t(-1) ? SIZE_MAX : failing_block * small_block;
        SCOPED_TRACE("size " + std::to_string(size) + ", chunk " + std::to_string(chunk) +
                     ", failing after " + std::to_string(fail_at));
        memory_source source(input, chunk, fail_at);
        const extraction result = extract(source);
        const docsift::testing::reference_scan expected =
            docsift::testing::reference_sections(input, fail_at);
        EXPECT_EQ(result.out, expected.out);
        EXPECT_EQ(result.finished, !expected.read_failed);
        EXPECT_EQ(result.err, expected.read_failed ? docsift::testing::read_error("f.c") : "");
        EXPECT_LE(source.reads_after_end, 1u) << "the source was read again after its end";
      }
    }
  }
}

// A source that remembers where each read began and ended.
struct recorded_source final : docsift::byte_source {
  explicit recorded_source(std::string_view bytes) : inner(bytes) {}
  std::ptrdiff_t read_some(char* into, std::size_t size) override {
    const std::size_t from = inner.position;
    const std::ptrdiff_t count = inner.read_some(into, size);
    reads.emplace_back(from, inner.position);
    return count;
  }
  memory_source inner;
  std::vector<std::pair<std::size_t, std::size_t>> reads;
};

// A Ctrl-Z ends the text: what follows it is not scanned, and nothing is read past the
// block that holds it, as the bytes behind it in a pipe belong to the pipe's next reader.
TEST(TextReader, NothingReadPastTheBlockThatHoldsACtrlZ) {
  const std::string before = sections_of_size(3 * small_block + 100);
  const std::string input = before + "\x1a" + sections_of_size(9000);
  recorded_source source(input);
  const extraction result = extract(source);
  EXPECT_TRUE(result.finished);
  EXPECT_EQ(result.out, docsift::testing::reference_sections(before));
  ASSERT_FALSE(source.reads.empty());
  const auto [from, to] = source.reads.back();
  EXPECT_LE(from, before.size());
  EXPECT_GT(to, before.size()) << "the last read does not hold the Ctrl-Z";
}

// A pipe written a little at a time, with pauses: each read takes what is there.
TEST(TextReader, SlowPipe) {
  const std::string input = sections_of_size(12 * small_block);
  int ends[2];
  ASSERT_EQ(pipe(ends), 0);
  std::thread writer([&] {
    for (std::size_t at = 0; at < input.size(); at += 700) {
      const std::string_view piece = std::string_view(input).substr(at, 700);
      EXPECT_EQ(write(ends[1], piece.data(), piece.size()), std::ptrdiff_t(piece.size()));
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    close(ends[1]);
  });
  docsift::output_file output(1);
  docsift::file_source source(ends[0], output);
  const extraction result = extract(source);
  writer.join();
  EXPECT_TRUE(result.finished);
  EXPECT_EQ(result.out, docsift::testing::reference_sections(input));
}

// A name that holds a NUL names no file: it does not open cut short at the NUL, whatever file
// the part before it names.
TEST(FileLayer, ANameWithANulDoesNotOpen) {
  docsift::testing::temp_dir dir;
  const std::string secret = dir.write("secret", "/*man-start*\nsecret\n**man-end\n");
  const std::string cut = secret + '\0' + ".c";
  EXPECT_EQ(docsift::open_source_file(cut), -1);
  const int descriptor = docsift::open_source_file(secret);
  EXPECT_GE(descriptor, 0);
  close(descriptor);
}

}  // namespace
