// Reading ahead on a second thread: the same manual, the same error at the same place, as
// reading in the scan's own thread, however the reads arrive, end or fail.

#include "read_ahead.hpp"

#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

#include "expected_output.hpp"
#include "file_io.hpp"
#include "memory_streams.hpp"
#include "reference_model.hpp"
#include "scanner.hpp"
#include "source_reading.hpp"

namespace {

using namespace docsift::testing;
using namespace std::chrono_literals;

// Blocks of 1 KiB of bytes read, so that a small input spans many.
constexpr std::size_t read_size = 1024;
constexpr std::size_t block_size = read_size + docsift::block_source::tail_room;

struct extraction {
  std::string out;
  std::string err;
  bool finished = false;
  std::size_t reads_after_end = 0;
};

// Runs the scan over `source`, read ahead or not, writing through `sink`.
extraction extract(docsift::byte_source& source, bool ahead, docsift::byte_sink& sink) {
  docsift::text_block block(block_size);
  std::vector<char> buffer(100);
  docsift::text_output out(sink, buffer, docsift::buffering::block);
  memory_sink err_sink;
  docsift::text_output errors(err_sink, {}, docsift::buffering::none);
  extraction result;
  source_reading reading(source, block, docsift::fastest_line_scan(), ahead);
  result.finished = docsift::extract_sections(reading.reader(), "f.c", out, errors);
  out.flush();
  result.err = err_sink.written;
  return result;
}

extraction extract(std::string_view input, bool ahead, std::size_t chunk, std::size_t fail_at) {
  memory_source source(input, chunk, fail_at);
  memory_sink sink;
  extraction result = extract(source, ahead, sink);
  result.out = sink.written;
  result.reads_after_end = source.reads_after_end;
  return result;
}

// Sections whose lines cross block boundaries, with carriage returns and a NUL, `size`
// bytes in all.
std::string sections_of_size(std::size_t size) {
  std::string text;
  for (int i = 0; text.size() < size; ++i) {
    text += "/*man-start*\r\nsection " + std::to_string(i) + "\n";
    text +=
        std::string(static_cast<std::size_t>(i * 37 % 300), static_cast<char>('a' + i % 26)) + "\n";
    if (i % 5 == 0) text += std::string("nul \0 here\n", 11);
    text += "**man-end\n";
  }
  text.resize(size);
  return text;
}

// The file's end exactly at, just before and just after a block boundary, reads of whole
// blocks and of pieces that fall across them, and a read failing after each of the first
// blocks: the same out, err, result and reads as in one thread, and as the plain reading.
TEST(ReadAhead, SameAsOneThreadWhereverTheReadsEndOrFail) {
  for (const std::size_t size : {std::size_t{0}, read_size - 1, read_size, read_size + 1,
                                 5 * read_size - 1, 5 * read_size, 20 * read_size + 7}) {
    const std::string input = sections_of_size(size);
    for (const std::size_t chunk : {SIZE_MAX, read_size, std::size_t{1000}, std::size_t{1}}) {
      for (const std::size_t failing_block : {0, 1, 2, 3, 4, 5, 8, -1}) {
        const std::size_t fail_at =
            failing_block == std::size_t(-1) ? SIZE_MAX : failing_block * read_size;
        SCOPED_TRACE("size " + std::to_string(size) + ", chunk " + std::to_string(chunk) +
                     ", failing after " + std::to_string(fail_at));
        const extraction one_thread = extract(input, false, chunk, fail_at);
        const extraction ahead = extract(input, true, chunk, fail_at);
        const reference_scan expected = reference_sections(input, fail_at);
        EXPECT_EQ(one_thread.out, expected.out);
        EXPECT_EQ(ahead.out, one_thread.out);
        EXPECT_EQ(ahead.err, one_thread.err);
        EXPECT_EQ(ahead.finished, one_thread.finished);
        EXPECT_EQ(ahead.reads_after_end, one_thread.reads_after_end);
      }
    }
  }
}

// A Ctrl-Z ends the text: what follows, read ahead already, is not scanned.
TEST(ReadAhead, CtrlZEndsTheText) {
  const std::string input = sections_of_size(3 * read_size) + "\x1a" + sections_of_size(9000);
  EXPECT_EQ(extract(input, true, SIZE_MAX, SIZE_MAX).out,
            extract(input, false, SIZE_MAX, SIZE_MAX).out);
}

// A source that takes its time over each read, as a slow disk or a network file does.
struct slow_source final : docsift::byte_source {
  explicit slow_source(docsift::byte_source& inner) : inner(inner) {}
  std::ptrdiff_t read_some(char* into, std::size_t size) override {
    std::this_thread::sleep_for(1ms);
    return inner.read_some(into, size);
  }
  docsift::byte_source& inner;
};

// The scan must wait for each block to be read: one handed over before its read returned
// would be empty, or hold the bytes of four blocks before.
TEST(ReadAhead, WaitsForEachBlockToBeRead) {
  const std::string input = sections_of_size(30 * read_size);
  memory_source bytes(input);
  slow_source source(bytes);
  memory_sink sink;
  const extraction result = extract(source, true, sink);
  EXPECT_TRUE(result.finished);
  EXPECT_EQ(sink.written, reference_sections(input));
}

// A sink that takes its time over the first write, so that the reads run ahead of the scan.
struct slow_sink final : docsift::byte_sink {
  std::ptrdiff_t write_some(const char* from, std::size_t size) override {
    if (inner.writes == 0) std::this_thread::sleep_for(50ms);
    return inner.write_some(from, size);
  }
  memory_sink inner;
};

// A read that fails while the scan is still blocks behind it is reported only once every
// block before it has been scanned and written.
TEST(ReadAhead, FailureSeenOnlyAfterTheBlocksBeforeIt) {
  const std::string input = sections_of_size(10 * read_size);
  for (const std::size_t failing_block : {1, 2, 3}) {
    memory_source source(input, SIZE_MAX, failing_block * read_size);
    slow_sink sink;
    const extraction result = extract(source, true, sink);
    EXPECT_FALSE(result.finished);
    EXPECT_EQ(sink.inner.written, reference_sections(input, failing_block * read_size).out);
    EXPECT_EQ(result.err, read_error("f.c"));
  }
}

// A pipe written a little at a time, with pauses: every block waits for its bytes.
TEST(ReadAhead, SlowPipe) {
  const std::string input = sections_of_size(12 * read_size);
  int ends[2];
  ASSERT_EQ(pipe(ends), 0);
  std::thread writer([&] {
    for (std::size_t at = 0; at < input.size(); at += 700) {
      const std::string_view piece = std::string_view(input).substr(at, 700);
      ASSERT_EQ(write(ends[1], piece.data(), piece.size()), std::ptrdiff_t(piece.size()));
      std::this_thread::sleep_for(1ms);
    }
    close(ends[1]);
  });
  docsift::file_source source(ends[0]);
  memory_sink sink;
  const extraction result = extract(source, true, sink);
  writer.join();
  EXPECT_TRUE(result.finished);
  EXPECT_EQ(sink.written, reference_sections(input));
}

// A source with no end, counting its reads.
struct endless_source final : docsift::byte_source {
  std::ptrdiff_t read_some(char* into, std::size_t size) override {
    std::fill_n(into, size, '\n');
    ++reads;
    return static_cast<std::ptrdiff_t>(size);
  }
  std::atomic<int> reads = 0;
};

// Memory stays flat: the reads keep a few blocks ahead of the scan and no more; and once
// the reading stops, so do the reads, though the source goes on, and the same thread reads
// the next source from its start.
TEST(ReadAhead, KeepsAFewBlocksAheadAndStopsWhenTold) {
  docsift::read_ahead blocks(read_size);
  endless_source source;
  blocks.start_reading(source);
  for (int taken = 1; taken <= 6; ++taken) {
    const docsift::block_source::block block = blocks.next_block("tail");
    EXPECT_EQ(block.count, std::ptrdiff_t(read_size));
    EXPECT_EQ(std::string_view(block.text, 5), "tail\n");
    std::this_thread::sleep_for(5ms);
    EXPECT_LE(source.reads, taken + int{docsift::read_ahead::ahead});
  }
  // Six blocks taken, the last held: the reads have had time to fill the ring again.
  for (int waited = 0; source.reads < 6 + int{docsift::read_ahead::ahead} - 1 && waited < 5000;
       ++waited) {
    std::this_thread::sleep_for(1ms);
  }
  EXPECT_GE(source.reads, 6 + int{docsift::read_ahead::ahead} - 1);
  blocks.stop_reading();
  const int reads_when_stopped = source.reads;
  std::this_thread::sleep_for(20ms);
  EXPECT_EQ(source.reads, reads_when_stopped);

  const std::string input = sections_of_size(10 * read_size);
  memory_source next(input);
  blocks.start_reading(next);
  docsift::text_block block(block_size);
  docsift::text_reader reader(blocks, block);
  memory_sink out_sink;
  memory_sink err_sink;
  std::vector<char> buffer(100);
  docsift::text_output out(out_sink, buffer, docsift::buffering::block);
  docsift::text_output errors(err_sink, {}, docsift::buffering::none);
  EXPECT_TRUE(docsift::extract_sections(reader, "f.c", out, errors));
  out.flush();
  blocks.stop_reading();
  EXPECT_EQ(out_sink.written, reference_sections(input));
  EXPECT_EQ(next.reads_after_end, 1U);
}

}  // namespace
