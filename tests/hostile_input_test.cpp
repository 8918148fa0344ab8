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

// A run of `names` in `directory` within an address space of `limit` bytes.
run_result within_address_space(const std::filesystem::path& directory, long limit,
                                const std::vector<std::string>& names) {
  run_options options = in(directory);
  options.max_address_space = limit;
  return run_docsift(names, options);
}

// The least address space, in steps of 64 KiB, within which a run of no file writes its
// trailer. A limit that did not apply would make this check nothing: an address-space
// limit is first seen to be one.
long least_address_space(const std::filesystem::path& directory) {
  run_options probe = in(directory);
  probe.max_address_space = long{64} << 20;
  EXPECT_EQ(run_program("/bin/sh", {"-c", "ulimit -v"}, probe).out, "65536\n")
      << "the limit is not on the address space";
  constexpr long step = long{64} << 10;
  long fails = step * 8;
  long passes = long{64} << 20;
  EXPECT_EQ(within_address_space(directory, passes, {}).status, 0);
  while (passes - fails > step) {
    const long middle = (fails + passes) / 2 / step * step;
    (within_address_space(directory, middle, {}).status == 0 ? passes : fails) = middle;
  }
  return passes;
}

// docsift needs its buffers and no more, whatever the size of a file: the whole manual of
// a 64 MiB file comes out within the address space that a run needs at all, and 256 KiB
// more, which a second thread's stack or a larger buffer would break. Built with GCC, as
// the release is, that is under 3.3 MiB.
TEST_F(hostile_input_test, LargeFileInLittleAddressSpace) {
  if (built_with_sanitizer)
    GTEST_SKIP() << "a sanitizer reserves far more address space than the limit";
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

  const long passes = least_address_space(dir.path);
  const run_result result =
      within_address_space(dir.path, passes + (long{256} << 10), {"large.c", "large.c"});
  EXPECT_EQ(result.out, body("first\n") + separator + body("last\n") + separator + body("first\n") +
                            separator + body("last\n") + separator + trailer);
  EXPECT_EQ(result.err, "");
  EXPECT_EQ(result.status, 0);
#if defined(__GNUC__) && !defined(__clang__)
  EXPECT_LE(passes, long{3300} << 10) << "a run of GCC's build needs more than 3.3 MiB";
#endif
}

// `docsift f.c >> f.c`, f.c ending in an open section: docsift must not read back what it
// wrote, which that section would copy again without end. It stops reading f.c before a read
// could return its own output, closes the section there, says so, reads the other sources
// and fails at the end. A source that its first read takes whole is read as any other.
TEST_F(hostile_input_test, SourceThatIsStandardOutput) {
  std::string open_section = "/*man-start*\n";
  while (open_section.size() < (std::size_t{200} << 10))
    open_section += "a line of the open section\n";
  const std::string small_section = "/*man-start*\nsmall\n";
  const std::string a_c = "/*man-start*\nalpha\n**man-end\n";
  dir.write("a.c", a_c);
  std::filesystem::create_symlink("f.c", dir.path / "link.c");
  struct output_case {
    const char* name;
    std::string contents;
    std::string named;  // the name f.c is given on the command line
    std::string output;
    bool read_back;  // whether f.c is read no further than its start
  };
  const output_case cases[] = {
      {"appended to itself", open_section, "f.c", "f.c", true},
      {"named by a link", open_section, "link.c", "f.c", true},
      {"small enough to be read whole first", small_section, "f.c", "f.c", false},
      {"into another file", open_section, "f.c", "other.txt", false},
  };
  const std::string rest = body("alpha\n") + separator + trailer;
  for (const output_case& c : cases) {
    SCOPED_TRACE(c.name);
    dir.write("f.c", c.contents);
    dir.write("other.txt", "");
    run_options options = in(dir.path, output_to::path, (dir.path / c.output).string());
    options.max_output_bytes = long{16} << 20;  // the runaway fails here, not the disk
    const run_result result = run_docsift({c.named, "a.c"}, options);
    const std::string written = read_file(dir.path / c.output);
    const std::string prefix = c.output == "f.c" ? c.contents : "";
    ASSERT_TRUE(written.starts_with(prefix));
    const std::string manual = written.substr(prefix.size());
    if (!c.read_back) {
      EXPECT_EQ(result.err, "");
      EXPECT_EQ(result.status, 0);
      EXPECT_EQ(manual, reference_sections(c.contents) + rest);
      continue;
    }
    EXPECT_EQ(result.err, "\nStopped reading " + c.named + ": it is standard output\n");
    EXPECT_EQ(result.status, 1);
    // The manual of f.c's start, as far as some whole number of pages, then the rest.
    bool matched = false;
    for (std::size_t read = 4096; read < c.contents.size() && !matched; read += 4096)
      matched = manual == reference_sections(c.contents.substr(0, read)) + rest;
    EXPECT_TRUE(matched) << "the manual is " << manual.size() << " bytes";
  }
}

// Memory that runs out is an error, never an abort: under every address-space limit from
// the least a run needs down to where docsift cannot start at all (its loader fails, with
// status 127), the run either has room enough or reports that it has not, with status 1.
TEST_F(hostile_input_test, OutOfMemoryIsReported) {
  if (built_with_sanitizer)
    GTEST_SKIP() << "a sanitizer reserves far more address space than the limit";
  if (docsift_wrapped()) GTEST_SKIP() << "the wrapper needs more address space than the limit";
  dir.write("a.c", "/*man-start*\nalpha\n**man-end\n");
  const std::string whole_run = body("alpha\n") + separator + trailer;
  int reported = 0;
  for (long limit = least_address_space(dir.path) - 4096;; limit -= 4096) {
    SCOPED_TRACE(std::to_string(limit >> 10) + " KiB");
    const run_result result = within_address_space(dir.path, limit, {"a.c"});
    if (result.status == 127) break;
    if (result.status == 0 && reported == 0) {
      EXPECT_EQ(result.out, whole_run);  // room enough, still
      continue;
    }
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, "*** Out of memory.  Exiting.\n");
    EXPECT_EQ(result.status, 1);
    ASSERT_LT(++reported, 1000);
  }
  EXPECT_GT(reported, 0) << "no limit at which docsift starts and runs out of memory";
}

// A run takes its memory at its start and no more, so that memory running out later cannot
// cut it short: with every allocation failing once standard output has been written to, the
// run is whole, its messages too. (Windows takes more for response files and wildcards, and
// reports running out of it: tests/windows/run.sh.)
TEST_F(hostile_input_test, NothingAllocatedOnceOutputHasBegun) {
  if (built_with_sanitizer) GTEST_SKIP() << "a sanitizer's own allocator takes the allocations";
  if (docsift_wrapped()) GTEST_SKIP() << "the wrapper's own allocations would fail";
  const auto [big, manual] = many_sections(20000);
  dir.write("big.c", big);
  run_options options = in(dir.path);
  options.preload = ALLOCATIONS_FAIL;
  const run_result result = run_docsift({"big.c", "missing.c", "big.c"}, options);
  EXPECT_TRUE(result.out == manual + manual + trailer) << result.out.size() << " bytes";
  EXPECT_EQ(result.err, "\nCould not open missing.c\n");
  EXPECT_EQ(result.status, 1);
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
