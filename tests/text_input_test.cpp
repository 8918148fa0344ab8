#include "text_input.hpp"

#include <gtest/gtest.h>

#include <unistd.h>  // pipe, write, close

#include <chrono>
#include <filesystem>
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

using docsift::line_scans;
using docsift::min_block;
using docsift::text_reader;
using docsift::testing::body;
using docsift::testing::memory_sink;
using docsift::testing::memory_source;
using namespace std::string_literals;

std::string repeat(char byte, std::size_t count) {
  return std::string(count, byte);
}

// The text a reader hands over, block after block, each piece left to keep taken up again:
// what it made of `raw`, read `chunk` bytes at a time through blocks of `block_size`, and
// whether each block said truly whether it holds a NUL and that its index is the plain one.
struct reading {
  std::string text;
  bool failed = false;
  std::size_t reads_after_end = 0;
};
reading read_all(std::string_view raw, std::size_t chunk, std::size_t block_size,
                 std::size_t fail_at, const docsift::line_scan& scan) {
  memory_source source(raw, chunk, fail_at);
  docsift::text_block block(block_size);
  text_reader reader(source, block, "/*m", scan);
  reading result;
  std::size_t keep = 0;
  for (std::size_t refills = 0; !reader.ended() && refills <= raw.size() + 1; ++refills) {
    reader.refill(keep);
    const std::string_view text(reader.text(), reader.size());
    EXPECT_EQ(reader.has_nul(), text.find('\0') != std::string_view::npos);
    std::vector<std::uint64_t> newlines((text.size() + 63) / 64 + 1);
    std::vector<std::uint64_t> marks(newlines.size());
    docsift::portable_line_scan.index_text(text.data(), text.size(), "/*m", newlines.data(),
                                           marks.data());
    for (std::size_t word = 0; word < newlines.size(); ++word) {
      EXPECT_EQ(reader.newline_bits()[word], newlines[word]) << "word " << word;
      EXPECT_EQ(reader.mark_bits()[word], marks[word]) << "word " << word;
    }
    // Keep a few bytes each time, as the scan keeps a piece that may go on.
    keep = text.size() - std::min<std::size_t>(text.size(), refills % 5);
    result.text += text.substr(0, keep);
  }
  result.text += std::string_view(reader.text() + keep, reader.size() - keep);
  result.failed = reader.failed();
  result.reads_after_end = source.reads_after_end;
  return result;
}

// Every case read through several chunk and block sizes, so that what it tests falls across
// reads and blocks at every offset the case allows.
TEST(TextReader, MakesTextOfBytes) {
  struct text_case {
    const char* name;
    std::string raw;
    std::string text;
    std::size_t fail_at = SIZE_MAX;
  };
  const std::string x300 = repeat('x', 300);
  const std::vector<text_case> cases = {
      {"empty", "", ""},
      {"lines", "a\nbc\n\n", "a\nbc\n\n"},
      {"carriage returns vanish", "a\r\nb\rc\r\n\r", "a\nbc\n"},
      {"only carriage returns", "\r\r\r", ""},
      {"Ctrl-Z ends the text",
       "a\nb\x1a"
       "c\n",
       "a\nb"},
      {"Ctrl-Z first",
       "\x1a"
       "a\n",
       ""},
      {"a NUL is text", "a\0b\n\0"s, "a\0b\n\0"s},
      {"marks and newlines everywhere", "/*m\n" + x300 + "/*m/*m\n\n/*",
       "/*m\n" + x300 + "/*m/*m\n\n/*"},
      {"a failure ends the text", "abc\ndef\nghi", "abc\nde", 6},
      {"a failure before any byte", "abc\n", "", 0},
  };
  for (const text_case& c : cases) {
    for (std::size_t chunk : {std::size_t{1}, std::size_t{3}, std::size_t{256}, SIZE_MAX}) {
      for (std::size_t block_size : {min_block, min_block + 1, std::size_t{4096}}) {
        for (const docsift::line_scan* scan : line_scans()) {
          SCOPED_TRACE(testing::Message() << c.name << ", chunk " << chunk << ", block "
                                          << block_size << ", " << scan->name);
          const reading result = read_all(c.raw, chunk, block_size, c.fail_at, *scan);
          EXPECT_EQ(result.text, c.text);
          EXPECT_EQ(result.failed, c.fail_at != SIZE_MAX);
          EXPECT_LE(result.reads_after_end, 1u) << "the source was read again after its end";
        }
      }
    }
  }
}

// A terminal or a pipe hands over a line at a time: a line that is there is written out
// before the next read waits for more.
TEST(ExtractSections, WritesALineBeforeReadingFurther) {
  struct watching_source final : docsift::byte_source {
    std::ptrdiff_t read_some(char* into, std::size_t size) override {
      if (inner.position > 0 && ++later_reads == 1) seen_before_second_read = out->written;
      return inner.read_some(into, size);
    }
    memory_source inner{"/*man-start*\nfirst\nsecond\n", 19};
    const memory_sink* out = nullptr;
    int later_reads = 0;
    std::string seen_before_second_read;
  };
  watching_source source;
  memory_sink out_sink;
  source.out = &out_sink;
  memory_sink err_sink;
  docsift::text_block block(min_block);
  std::vector<char> buffer(4096);
  docsift::text_output out(out_sink, buffer, docsift::buffering::line);
  docsift::text_output errors(err_sink, {}, docsift::buffering::none);
  EXPECT_TRUE(docsift::extract_sections(source, block, "f.c", out, errors));
  EXPECT_EQ(source.seen_before_second_read, body("first\n"));
}

// Blocks of about 1 KiB, so that a small file spans many of them.
constexpr std::size_t small_block = 1024;

struct extraction {
  std::string out;
  std::string err;
  bool finished = false;
};

// The whole scan of `source` through `block`, or a small block, as the program runs it.
extraction extract(docsift::byte_source& source, docsift::text_block& block) {
  memory_sink out_sink;
  memory_sink err_sink;
  std::vector<char> buffer(100);
  docsift::text_output out(out_sink, buffer, docsift::buffering::block);
  docsift::text_output errors(err_sink, {}, docsift::buffering::none);
  extraction result;
  result.finished = docsift::extract_sections(source, block, "f.c", out, errors);
  out.flush();
  result.out = out_sink.written;
  result.err = err_sink.written;
  return result;
}
extraction extract(docsift::byte_source& source) {
  docsift::text_block block(small_block);
  return extract(source, block);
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
  docsift::text_block block(small_block);
  docsift::source_file source("/dev/fd/" + std::to_string(ends[0]), {block.text, block.capacity},
                              output);
  ASSERT_TRUE(source.opened());
  close(ends[0]);
  const extraction result = extract(source, block);
  writer.join();
  EXPECT_TRUE(result.finished);
  EXPECT_EQ(result.out, docsift::testing::reference_sections(input));
}

// A source opens or does not in one place: a name with a NUL in it, a folder (which opens on
// Linux and fails its first read) and a missing file do not; a file does, its first read
// made then and handed over as the scan's first.
TEST(FileLayer, OpensASourceOrSaysItDidNot) {
  docsift::testing::temp_dir dir;
  const std::string secret = dir.write("secret", "/*man-start*\nsecret\n**man-end\n");
  std::filesystem::create_directory(dir.path / "folder");
  docsift::output_file output(1);
  docsift::text_block block(min_block);
  for (const std::string& name :
       {secret + '\0' + ".c", (dir.path / "folder").string(), (dir.path / "missing").string()}) {
    SCOPED_TRACE(name);
    EXPECT_FALSE(docsift::source_file(name, {block.text, block.capacity}, output).opened());
  }
  docsift::source_file file(secret, {block.text, block.capacity}, output);
  ASSERT_TRUE(file.opened());
  EXPECT_EQ(extract(file, block).out, body("secret\n") + docsift::testing::separator);
}

}  // namespace
