// Failures from outside: output that cannot be written, input that cannot be read.

#include <gtest/gtest.h>

#include <csignal>
#include <string>

#include "expected_output.hpp"
#include "run_program.hpp"

namespace {

using namespace docsift::testing;

struct fault_test : ::testing::Test {
  void SetUp() override {
    dir.write("a.c", "/*man-start*\nalpha\n**man-end\n");
    dir.write("big.c", many_sections(20000).source);
  }
  temp_dir dir;
};

// A full disk: the manual is lost, so the run must say so and fail, once.
TEST_F(fault_test, FullDisk) {
  for (const char* file : {"a.c", "big.c"}) {
    SCOPED_TRACE(file);
    const run_result result =
        run_docsift({file, "missing.c"}, in(dir.path, output_to::path, "/dev/full"));
    EXPECT_EQ(result.status, 1);
    // big.c fills the buffer and fails before missing.c is reached; a.c fails at the end.
    const std::string missing = std::string(file) == "a.c" ? not_opened("missing.c") : "";
    EXPECT_EQ(result.err, missing + write_error);
  }
}

// A closed standard stream stays closed for the sources too: a source cannot take its
// descriptor, so /dev/stdout still names standard output, not "a file that does not open".
TEST_F(fault_test, StandardOutputClosed) {
  for (const std::vector<std::string>& arguments :
       {std::vector<std::string>{}, std::vector<std::string>{"a.c", "a.c"},
        std::vector<std::string>{"a.c", "/dev/stdout"}}) {
    const run_result result = run_docsift(arguments, in(dir.path, output_to::closed));
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err, write_error);
  }
}

TEST_F(fault_test, StandardInputClosed) {
  run_options options = in(dir.path);
  options.stdin_mode = input_from::closed;
  const run_result result = run_docsift({"/dev/stdin", "a.c"}, options);
  EXPECT_EQ(result.out, body("alpha\n") + separator + trailer);
  EXPECT_EQ(result.err, "");
  EXPECT_EQ(result.status, 0);
}

// Every write went through, but the close of standard output says the data was lost.
TEST_F(fault_test, FailedCloseOfStandardOutput) {
  run_options options = in(dir.path);
  options.preload = CLOSE_FAILS;
  const run_result result = run_docsift({"a.c"}, options);
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.err, write_error);
}

// A signal that interrupts a read before it moves any data is no read error: the read is
// tried again, and the manual comes out whole.
TEST_F(fault_test, InterruptedReads) {
  run_options options = in(dir.path);
  options.preload = READS_INTERRUPTED;
  const run_result result = run_docsift({"a.c", "big.c"}, options);
  std::string big;
  for (int i = 0; i < 20000; ++i)
    big += body("some manual text\n") + separator;
  EXPECT_EQ(result.err, "");
  EXPECT_EQ(result.status, 0);
  EXPECT_TRUE(result.out == body("alpha\n") + separator + big + trailer);
}

// The same for writes, to standard output and to the error stream alike: each is tried
// again, and nothing is reported.
TEST_F(fault_test, InterruptedWrites) {
  run_options options = in(dir.path);
  options.preload = WRITES_INTERRUPTED;
  const run_result result = run_docsift({"a.c", "missing.c", "a.c"}, options);
  EXPECT_EQ(result.err, not_opened("missing.c"));
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.out, body("alpha\n") + separator + body("alpha\n") + separator + trailer);
}

// Like any filter, a reader that has gone away ends the run quietly.
TEST_F(fault_test, ReaderGoneAway) {
  const run_result result = run_docsift({"big.c"}, in(dir.path, output_to::broken_pipe));
  EXPECT_EQ(result.signal, SIGPIPE);
  EXPECT_EQ(result.err, "");
}

// `docsift big.c | head -c 1`: once the reader has gone, the run ends at the next write.
TEST_F(fault_test, ReaderLeavesEarly) {
  const run_result result =
      run_docsift({"big.c", "big.c", "big.c"}, in(dir.path, output_to::early_close));
  EXPECT_FALSE(result.timed_out);
  EXPECT_EQ(result.signal, SIGPIPE);
  EXPECT_EQ(result.err, "");
}

// Reading /proc/self/mem fails at once: a real read error after earlier output.
TEST_F(fault_test, ReadErrorEndsTheRunAfterEarlierOutput) {
  const run_result result =
      run_docsift({"a.c", "missing.c", "/proc/self/mem", "a.c"}, in(dir.path));
  EXPECT_EQ(result.out, body("alpha\n") + separator);
  EXPECT_EQ(result.err, not_opened("missing.c") + read_error("/proc/self/mem"));
  EXPECT_EQ(result.status, 1);
}

TEST_F(fault_test, DeviceAndDirectoryInputs) {
  const run_result result = run_docsift({"/dev/null", "/", "a.c"}, in(dir.path));
  EXPECT_EQ(result.out, body("alpha\n") + separator + trailer);
  EXPECT_EQ(result.err, not_opened("/"));
  EXPECT_EQ(result.status, 1);
}

}  // namespace
