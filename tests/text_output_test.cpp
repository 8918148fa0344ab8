/*
 * Checks when text_output hands text to its sink under block, line and no buffering, and how it
 * copes with a sink that takes part of a write or fails. Each test writes through a text_output
 * into a memory_sink, then compares what has arrived there.
 */
#include "text_output.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "memory_streams.hpp"

namespace {

using docsift::buffering;
using docsift::text_output;
using docsift::testing::memory_sink;

TEST(TextOutput, BlockBufferingHoldsUntilFullOrFlushed) {
  memory_sink sink;
  std::vector<char> buffer(8);
  text_output out(sink, buffer, buffering::block);
  out.write("abc\n");
  // 4 + 4 bytes fill the buffer of 8 exactly, and a full buffer is still held until more text
  // comes.
  out.write("defg");
  EXPECT_EQ(sink.written, "");
  out.write("h");  // does not fit: what is held goes first
  EXPECT_EQ(sink.written, "abc\ndefg");
  // These 29 bytes can never fit in 8, and the held "h" must arrive before them.
  out.write("a text longer than the buffer");
  EXPECT_EQ(sink.written, "abc\ndefgha text longer than the buffer");
  out.write("z");
  out.flush();
  EXPECT_EQ(sink.written, "abc\ndefgha text longer than the bufferz");
  EXPECT_FALSE(out.failed());
}

TEST(TextOutput, LineBufferingFlushesAtANewline) {
  memory_sink sink;
  std::vector<char> buffer(64);
  text_output out(sink, buffer, buffering::line);
  out.write("     open line");
  EXPECT_EQ(sink.written, "");
  out.write(" ends\n");
  EXPECT_EQ(sink.written, "     open line ends\n");
}

TEST(TextOutput, UnbufferedSendsEachTextWholeInOneWrite) {
  memory_sink sink;
  text_output errors(sink, {}, buffering::none);
  errors.write("\nCould not open x\n");
  // An empty text must not reach the sink, or the count below would be 3.
  errors.write("");
  errors.write("second\n");
  EXPECT_EQ(sink.written, "\nCould not open x\nsecond\n");
  EXPECT_EQ(sink.writes, 2u);
}

TEST(TextOutput, PartialWritesAreCarriedOn) {
  memory_sink sink(3);
  std::vector<char> buffer(16);
  text_output out(sink, buffer, buffering::block);
  out.write("0123456789");
  out.write("a text longer than sixteen bytes");
  out.flush();
  EXPECT_EQ(sink.written, "0123456789a text longer than sixteen bytes");
  EXPECT_FALSE(out.failed());
}

TEST(TextOutput, AFailedWriteIsRememberedAndLaterTextDropped) {
  // The sink fails once it has 5 bytes, so only "01234" of the ten arrives.
  memory_sink sink(SIZE_MAX, 5);
  std::vector<char> buffer(4);
  text_output out(sink, buffer, buffering::block);
  out.write("0123456789");
  EXPECT_TRUE(out.failed());
  // Taken after the failure, so that any later attempt, even by flush, would show.
  const std::size_t writes = sink.writes;
  out.write("more");
  out.write("and more text");
  out.flush();
  EXPECT_TRUE(out.failed());
  // cppcheck-suppress knownConditionTrueFalse ; the writes above go through `out`
  EXPECT_EQ(sink.writes, writes) << "wrote again after a failure";
  EXPECT_EQ(sink.written, "01234");
}

}  // namespace
