// Input nobody meant as a source: binary bytes, degenerate files, huge lines and files,
// devices and FIFOs, and more arguments than there are descriptors. Every run must end,
// with exactly the output that the plain reading of the rules gives.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "expected_output.hpp"
#include "reference_model.hpp"
#include "run_program.hpp"

namespace {

using namespace docsift::testing;

// Whether the tests, and so the program, are built with a sanitizer that maps shadow memory.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool sanitized = true;
#elif defined(__has_feature)
constexpr bool sanitized = __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) ||
                           __has_feature(memory_sanitizer);
#else
constexpr bool sanitized = false;
#endif

struct hostile_input_test : ::testing::Test {
  // Runs docsift on `files` and checks the run against the plain reading.
  static void expect_as_reference(const std::vector<reference_file>& files,
                                  const run_options& options) {
    std::vector<std::string> names;
    for (const reference_file& file : files)
      names.push_back(file.name);
    const reference_run expected = reference_docsift(files);
    const run_result result = run_docsift(names, options);
    EXPECT_FALSE(result.timed_out);
    EXPECT_EQ(result.out, expected.out);
    EXPECT_EQ(result.err, expected.err);
    EXPECT_EQ(result.status, expected.status);
  }

  temp_dir dir;
};

std::string random_bytes(std::size_t size, unsigned seed) {
  std::mt19937 random(seed);
  std::string bytes(size, '\0');
  for (char& byte : bytes)
    byte = static_cast<char>(random() & 0xff);
  return bytes;
}

TEST_F(hostile_input_test, BinaryAndDegenerateFiles) {
  std::string sprinkled = random_bytes(1 << 20, 7);
  for (std::size_t at = 1000; at + 40 < sprinkled.size(); at += 9973) {
    sprinkled.replace(at, 14, at % 2 ? "\n/*man-start*\n" : "\n**man-end\n\r\n");
  }
  const std::vector<std::pair<std::string, std::string>> files = {
      {"random.bin", random_bytes(1 << 20, 1)},
      {"sprinkled.bin", sprinkled},
      {"docsift.bin", read_file(docsift_binary())},
      {"nul.bin", std::string(1 << 20, '\0')},
      {"ctrl-z.bin", std::string(1 << 16, '\x1a')},
      {"returns.bin", std::string(1 << 16, '\r')},
      {"newlines.bin", std::string(1 << 16, '\n')},
      {"section-of-nul.bin", "/*man-start*\n" + std::string(100000, '\0') + "\n**man-end\n"},
  };
  for (const auto& [name, contents] : files) {
    SCOPED_TRACE(name);
    dir.write(name, contents);
    expect_as_reference({{name, contents}}, in(dir.path));
  }
}

TEST_F(hostile_input_test, SixtyFourMebibyteLineInsideASection) {
  const std::string contents = "/*man-start*\n" + std::string(64 << 20, 'x') + "\n**man-end\n";
  dir.write("long.c", contents);
  expect_as_reference({{"long.c", contents}}, in(dir.path));
}

// Sizes and offsets past 32 bits: a sparse file of over 4 GiB, with a section at each end.
TEST_F(hostile_input_test, FileLargerThanFourGibibytes) {
  const std::string path = (dir.path / "huge.c").string();
  const std::string head = "/*man-start*\nfirst\n**man-end\n";
  const std::string tail = "\n/*man-start*\nlast\n**man-end\n";
  const off_t tail_at = (off_t{4} << 30) + 4096;
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(pwrite(fd, head.data(), head.size(), 0), static_cast<ssize_t>(head.size()));
  ASSERT_EQ(pwrite(fd, tail.data(), tail.size(), tail_at), static_cast<ssize_t>(tail.size()));
  struct stat status {};
  ASSERT_EQ(fstat(fd, &status), 0);
  close(fd);
  if (status.st_blocks * 512 > (off_t{1} << 30)) GTEST_SKIP() << "no sparse files here";

  const run_result result = run_docsift({"huge.c"}, in(dir.path));
  EXPECT_FALSE(result.timed_out);
  EXPECT_EQ(result.out, body("first\n") + separator + body("last\n") + separator + trailer);
  EXPECT_EQ(result.err, "");
  EXPECT_EQ(result.status, 0);
}

// docsift needs its buffers and no more, whatever the size of a file: the whole manual of
// a 64 MiB file comes out within the address space that a run needs at all, and 256 KiB
// more, which a second thread's stack or a larger buffer would break. Built with GCC, as
// the release is, that is under 3.3 MiB.
TEST_F(hostile_input_test, LargeFileInLittleAddressSpace) {
  if (sanitized) GTEST_SKIP() << "a sanitizer reserves far more address space than the limit";
  if (docsift_wrapped()) GTEST_SKIP() << "the wrapper needs more address space than the limit";
  const std::string path = (dir.path / "large.c").string();
  const std::string head = "/*man-start*\nfirst\n**man-end\n";
  const std::string tail = "\n/*man-start*\nlast\n**man-end\n";
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(pwrite(fd, head.data(), head.size(), 0), static_cast<ssize_t>(head.size()));
  ASSERT_EQ(pwrite(fd, tail.data(), tail.size(), off_t{64} << 20),
            static_cast<ssize_t>(tail.size()));
  close(fd);

  // The least limit, in steps of 64 KiB, under which a run of no file writes its trailer.
  const auto within = [&](long limit, const std::vector<std::string>& names) {
    run_options options = in(dir.path);
    options.max_address_space = limit;
    return run_docsift(names, options);
  };
  constexpr long step = long{64} << 10;
  long fails = step * 8;
  long passes = long{64} << 20;
  ASSERT_EQ(within(passes, {}).status, 0);
  while (passes - fails > step) {
    const long middle = (fails + passes) / 2 / step * step;
    (within(middle, {}).status == 0 ? passes : fails) = middle;
  }
  const run_result result = within(passes + (long{256} << 10), {"large.c", "large.c"});
  EXPECT_EQ(result.out, body("first\n") + separator + body("last\n") + separator + body("first\n") +
                            separator + body("last\n") + separator + trailer);
  EXPECT_EQ(result.err, "");
  EXPECT_EQ(result.status, 0);
#if defined(__GNUC__) && !defined(__clang__)
  EXPECT_LE(passes, long{3300} << 10) << "a run of GCC's build needs more than 3.3 MiB";
#endif
}

TEST_F(hostile_input_test, FifoAndDevices) {
  const std::string fifo = (dir.path / "fifo").string();
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const std::string contents = "/*man-start*\nthrough a pipe\n**man-end\n";
  // The writer waits for docsift to open the FIFO, but not for ever.
  std::thread writer([&] {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    int fd = -1;
    while (fd < 0 && std::chrono::steady_clock::now() < deadline) {
      fd = open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
      if (fd < 0) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    if (fd < 0) return;
    fcntl(fd, F_SETFL, 0);
    for (std::string_view rest = contents; !rest.empty();) {
      const ssize_t count = write(fd, rest.data(), rest.size());
      if (count <= 0) break;
      rest.remove_prefix(static_cast<std::size_t>(count));
    }
    close(fd);
  });
  const run_result result = run_docsift({"/dev/null", "fifo", "/dev/zero-not-here"}, in(dir.path));
  writer.join();
  EXPECT_FALSE(result.timed_out);
  EXPECT_EQ(result.out, body("through a pipe\n") + separator + trailer);
  EXPECT_EQ(result.err, not_opened("/dev/zero-not-here"));
  EXPECT_EQ(result.status, 1);
}

// One file open at a time: a thousand arguments run within a limit of 32 descriptors.
TEST_F(hostile_input_test, ThousandArgumentsWithFewDescriptors) {
  const std::string contents = "/*man-start*\nagain\n**man-end\n";
  dir.write("a.c", contents);
  std::vector<reference_file> files;
  for (int i = 0; i < 1000; ++i) {
    if (i % 10 == 9) {
      files.push_back({"missing-" + std::to_string(i), std::nullopt});
    } else {
      files.push_back({"a.c", contents});
    }
  }
  run_options options = in(dir.path);
  options.max_open_files = 32;
  expect_as_reference(files, options);
}

// `docsift src/*` in a big tree: a folder opens before it is turned away, and a descriptor
// kept from each would leave none for the file after a thousand of them.
TEST_F(hostile_input_test, ThousandFoldersBeforeAFile) {
  const std::string contents = "/*man-start*\nafter the folders\n**man-end\n";
  dir.write("a.c", contents);
  std::filesystem::create_directory(dir.path / "folder");
  std::vector<reference_file> files(1000, {"folder", std::nullopt});
  files.push_back({"a.c", contents});
  run_options options = in(dir.path);
  options.max_open_files = 32;
  expect_as_reference(files, options);
}

}  // namespace
