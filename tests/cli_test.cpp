// The binary end to end: standard output, the error stream and the exit status, each
// compared byte for byte.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>          // openpty
#include <sys/syscall.h>  // SYS_write
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <future>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "expected_output.hpp"
#include "reference_model.hpp"
#include "run_program.hpp"

namespace {

using namespace docsift::testing;

const std::string usage =
    "\nDOCSIFT 1.4.0-dev: manual-section extractor, copyright (c) 2026 the docsift developers,\n"
    "free software under the MIT licence, whose text comes with docsift.\n\n"
    "Copies each section between a line that begins \"/*man-start*\"\n"
    "and a line that begins \"**man-end\" in the files named, in order,\n"
    "to standard output, five spaces in, each closed by a rule of dashes.\n"
    "\nUsage: DOCSIFT sourcefile [...]\n\n";

// The source files every case can name: a.c and b.c have a section each, plain.c none.
const std::vector<std::pair<std::string, std::string>> files = {
    {"a.c", "int a;\n/*man-start*\nalpha\n**man-end\n"},
    {"b.c", "/*man-start*\nbeta\n**man-end\nint b;\n"},
    {"plain.c", "int plain;\n"},
    {"-", "/*man-start*\nnamed dash\n**man-end\n"},
    {"*.c", "/*man-start*\nnamed star\n**man-end\n"},
    {"list.txt", "a.c\n"},
};
const std::string alpha = body("alpha\n") + separator;
const std::string beta = body("beta\n") + separator;

struct cli_case {
  const char* name;
  std::vector<std::string> arguments;
  std::string out;
  std::string err;
  int status;
};

// A case whose every argument is a file name, judged by the model: what it writes for the
// files above, and for any other name a file that does not open.
cli_case read_as_files(const char* name, std::vector<std::string> arguments) {
  std::vector<reference_file> named;
  for (const std::string& argument : arguments) {
    const auto file = std::find_if(files.begin(), files.end(),
                                   [&](const auto& entry) { return entry.first == argument; });
    named.push_back(
        {argument, file == files.end() ? std::nullopt : std::optional<std::string>(file->second)});
  }
  reference_run run = reference_docsift(named);
  return {name, std::move(arguments), std::move(run.out), std::move(run.err), run.status};
}

TEST(Cli, RunsAsTheCommandLineSays) {
  const std::vector<cli_case> cases = {
      {"no arguments", {}, trailer, "", 0},
      {"help", {"-h"}, "", usage, 1},
      {"help before file names opens none of them", {"-h", "a.c", "missing.c"}, "", usage, 1},
      {"help look-alikes are file names",
       {"-H", "-help", "/h", "--help"},
       trailer,
       not_opened("-H") + not_opened("-help") + not_opened("/h") + not_opened("--help"),
       1},
      // Only "-h" itself, first: one that begins with it, or differs in case, is a name.
      read_as_files("-help first is a file name", {"-help", "a.c"}),
      read_as_files("-hh first is a file name", {"-hh"}),
      read_as_files("-H first is a file name", {"-H", "b.c"}),
      read_as_files("-h not first is a file name", {"b.c", "-h", "a.c"}),
      {"files in order, nothing for one without sections",
       {"b.c", "plain.c", "a.c"},
       beta + alpha + trailer,
       "",
       0},
      {"the same file twice", {"a.c", "a.c"}, alpha + alpha + trailer, "", 0},
      {"a dash is a file name", {"-"}, body("named dash\n") + separator + trailer, "", 0},
      {"a name is printed as given",
       {"./dir/../nothing%s.c"},
       trailer,
       not_opened("./dir/../nothing%s.c"),
       1},
      {"an empty name", {""}, trailer, not_opened(""), 1},
      // The shell expands names here; docsift does that only on Windows.
      {"*, ? and @ are parts of names",
       {"*.c", "?.c", "@list.txt"},
       body("named star\n") + separator + trailer,
       not_opened("?.c") + not_opened("@list.txt"),
       1},
  };
  temp_dir dir;
  for (const auto& [name, contents] : files)
    dir.write(name, contents);
  std::filesystem::create_directory(dir.path / "dir");
  for (const cli_case& c : cases) {
    SCOPED_TRACE(c.name);
    const run_result result = run_docsift(c.arguments, in(dir.path));
    EXPECT_EQ(result.out, c.out);
    EXPECT_EQ(result.err, c.err);
    EXPECT_EQ(result.status, c.status);
  }
}

// A name that does not open is reported and passed over, and every later name is still
// read, the closing newlines written; only the status tells, at the end, that the manual
// lacks a source. Status 0 means that every name was read.
TEST(Cli, ANameThatDoesNotOpenFailsTheRunAtItsEnd) {
  const std::vector<cli_case> cases = {
      {"every name opens", {"a.c", "b.c"}, alpha + beta + trailer, "", 0},
      {"missing first",
       {"missing.c", "a.c", "b.c"},
       alpha + beta + trailer,
       not_opened("missing.c"),
       1},
      {"missing last",
       {"a.c", "b.c", "missing.c"},
       alpha + beta + trailer,
       not_opened("missing.c"),
       1},
      {"a missing file between two",
       {"a.c", "missing.c", "b.c"},
       alpha + beta + trailer,
       not_opened("missing.c"),
       1},
      {"folders",
       {"a.c", "dir", "b.c", "."},
       alpha + beta + trailer,
       not_opened("dir") + not_opened("."),
       1},
      {"a folder named with a slash", {"dir/", "a.c"}, alpha + trailer, not_opened("dir/"), 1},
      {"all missing", {"x", "y"}, trailer, not_opened("x") + not_opened("y"), 1},
      {"-h later in the list is a name that does not open",
       {"a.c", "-h"},
       alpha + trailer,
       not_opened("-h"),
       1},
      {"a file that cannot be read",
       {"locked.c", "b.c"},
       beta + trailer,
       not_opened("locked.c"),
       1},
  };
  temp_dir dir;
  for (const auto& [name, contents] : files)
    dir.write(name, contents);
  std::filesystem::create_directory(dir.path / "dir");
  dir.write("locked.c", "/*man-start*\nsecret\n**man-end\n");
  std::filesystem::permissions(dir.path / "locked.c", std::filesystem::perms::none);
  const bool can_read_anything = ::access((dir.path / "locked.c").c_str(), R_OK) == 0;
  for (const cli_case& c : cases) {
    SCOPED_TRACE(c.name);
    // Root reads a file whatever its mode: the case says nothing there.
    if (can_read_anything && c.arguments.front() == "locked.c") continue;
    const run_result result = run_docsift(c.arguments, in(dir.path));
    EXPECT_EQ(result.out, c.out);
    EXPECT_EQ(result.err, c.err);
    EXPECT_EQ(result.status, c.status);
  }
}

// A name reaches the terminal as text: a name with a control byte is shown whole in the
// $'...' quoting of POSIX shells, every control byte, backslash and quote in it escaped; any
// other name as it is, byte for byte.
TEST(Cli, NamesWithControlBytesAreShownEscaped) {
  struct shown_case {
    std::string name;
    std::string shown;
  };
  const std::vector<shown_case> cases = {
      {"a\x1b]0;pwned\x07"
       "b",
       R"($'a\033]0;pwned\ab')"},    // sets a terminal's title
      {"\x1b[2J", R"($'\033[2J')"},  // clears the screen
      {"tab\tnew\nline\r", R"($'tab\tnew\nline\r')"},
      {"\x08\x0b\x0c\x1f\x7f", R"($'\b\v\f\037\177')"},
      {"\x01"
       "7",
       R"($'\0017')"},  // three digits each: a digit behind is no part of one
      {"it's\\\x01", R"($'it\'s\\\001')"},
      {"it's a\\b \"c\"", "it's a\\b \"c\""},  // nothing to escape: as it is
      {"\xc3\xa9\x9b\xff", "\xc3\xa9\x9b\xff"},
  };
  temp_dir dir;
  std::vector<std::string> names;
  std::string expected;
  for (const shown_case& c : cases) {
    names.push_back(c.name);
    expected += "\nCould not open " + c.shown + "\n";
  }
  // A folder caught by a wildcard, and a read error, name their file the same way.
  std::filesystem::create_directory(dir.path / "folder\x1b[2J");
  names.push_back("folder\x1b[2J");
  expected += "\nCould not open $'folder\\033[2J'\n";
  std::filesystem::create_symlink("/proc/self/mem", dir.path / "mem\x1b[2J");
  names.push_back("mem\x1b[2J");
  expected += "*** Error reading $'mem\\033[2J'.  Exiting.\n";
  const run_result result = run_docsift(names, in(dir.path));
  EXPECT_EQ(result.out, "");
  EXPECT_EQ(result.err, expected);
  EXPECT_EQ(result.status, 1);
}

// On Linux a source costs four system calls: it is opened, read, read again to find its
// end, and closed. Counted over a hundred sources more, into a pipe and into a file, all
// but the writes, whose number the manual's size sets.
TEST(Cli, FourSystemCallsASource) {
  if (docsift_wrapped()) GTEST_SKIP() << "counts the wrapper's system calls";
  if (built_with_sanitizer) GTEST_SKIP() << "a sanitizer's runtime makes system calls of its own";
  temp_dir dir;
  dir.write("a.c", "int a;\n/*man-start*\nalpha\n**man-end\n");
  const auto counted = [&](int sources, bool into_pipe) {
    int pipe_ends[2];
    EXPECT_EQ(pipe2(pipe_ends, O_CLOEXEC), 0);
    std::future<void> reader = std::async(std::launch::async, [&pipe_ends] {
      char bytes[65536];
      while (read(pipe_ends[0], bytes, sizeof bytes) > 0) {
      }
    });
    run_options options = in(dir.path, into_pipe ? output_to::descriptor : output_to::capture);
    options.stdout_descriptor = pipe_ends[1];
    options.count_system_calls = true;
    const run_result result = run_docsift(std::vector<std::string>(sources, "a.c"), options);
    close(pipe_ends[1]);
    reader.get();
    close(pipe_ends[0]);
    EXPECT_EQ(result.status, 0);
    std::map<long, int> calls = result.system_calls;
    calls.erase(SYS_write);
    return calls;
  };
  for (const bool into_pipe : {true, false}) {
    SCOPED_TRACE(into_pipe ? "into a pipe" : "into a file");
    const std::map<long, int> few = counted(100, into_pipe);
    const std::map<long, int> more = counted(200, into_pipe);
    int added = 0;
    std::string each;
    for (const auto& [call, count] : more) {
      const int extra = count - (few.contains(call) ? few.at(call) : 0);
      added += extra;
      if (extra != 0) each += " " + std::to_string(call) + ": " + std::to_string(extra);
    }
    EXPECT_EQ(added, 4 * 100) << "for a hundred sources more, by system call number:" << each;
  }
}

TEST(Cli, WorkedExample) {
  temp_dir dir;
  dir.write("counter.c",
            "int counter;\n/*man-start**********\nFunction: reset\n\n"
            "  Sets the counter to zero.\n**man-end*/\nint next;\n");
  const run_result result = run_docsift({"counter.c"}, in(dir.path));
  EXPECT_EQ(result.out,
            "     Function: reset\n"
            "     \n"
            "       Sets the counter to zero.\n"
            "\n\n\n"
            "     --------------------------------------------------------------------------\n"
            "\n\n\n\n\n");
  EXPECT_EQ(result.err, "");
  EXPECT_EQ(result.status, 0);
}

// The manual of the bundled examples, as the quick start makes it, kept as a fixture so
// that any change to it shows in review; the plain reading must agree with it too.
TEST(Cli, ExamplesManual) {
  const std::filesystem::path source_dir = DOCSIFT_SOURCE_DIR;
  const std::vector<std::string> names = {"examples/ringbuf.h", "examples/ringbuf.c",
                                          "examples/demo.c"};
  const std::string expected = read_file(source_dir / "tests/data/examples.manual");
  std::vector<reference_file> reference;
  for (const std::string& name : names)
    reference.push_back({name, read_file(source_dir / name)});
  EXPECT_EQ(reference_docsift(reference).out, expected);

  const run_result result = run_docsift(names, in(source_dir));
  EXPECT_EQ(result.out, expected);
  EXPECT_EQ(result.err, "");
  EXPECT_EQ(result.status, 0);
}

// Reads from `terminal` until `wanted` bytes have come or `patience` has passed.
std::string read_terminal(int terminal, std::size_t wanted, std::chrono::seconds patience) {
  const auto deadline = std::chrono::steady_clock::now() + patience;
  std::string seen;
  while (seen.size() < wanted) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    pollfd ready{terminal, POLLIN, 0};
    if (left.count() <= 0 || poll(&ready, 1, static_cast<int>(left.count())) <= 0) break;
    char bytes[256];
    const ssize_t count = read(terminal, bytes, std::min(sizeof bytes, wanted - seen.size()));
    if (count <= 0) break;
    seen.append(bytes, static_cast<std::size_t>(count));
  }
  return seen;
}

// On a terminal the manual comes a line at a time: a section line read from a pipe that is
// still open shows at once, not when the pipe closes.
TEST(Cli, TerminalSeesEachLineAtOnce) {
  int terminal = -1;
  int terminal_end = -1;
  ASSERT_EQ(openpty(&terminal, &terminal_end, nullptr, nullptr, nullptr), 0);
  termios raw{};
  ASSERT_EQ(tcgetattr(terminal_end, &raw), 0);
  cfmakeraw(&raw);  // newlines as they are written, not as CR LF
  ASSERT_EQ(tcsetattr(terminal_end, TCSANOW, &raw), 0);
  int pipe_ends[2];
  ASSERT_EQ(pipe2(pipe_ends, O_CLOEXEC), 0);

  run_options options = in(".", output_to::descriptor);
  options.stdout_descriptor = terminal_end;
  options.stdin_mode = input_from::descriptor;
  options.stdin_descriptor = pipe_ends[0];
  std::future<run_result> run =
      std::async(std::launch::async, [&options] { return run_docsift({"/dev/stdin"}, options); });

  const std::string first = "/*man-start*\nfirst line\n";
  EXPECT_EQ(write(pipe_ends[1], first.data(), first.size()), static_cast<ssize_t>(first.size()));
  const std::string line = body("first line\n");
  EXPECT_EQ(read_terminal(terminal, line.size(), std::chrono::seconds(30)), line);

  close(pipe_ends[1]);
  const run_result result = run.get();
  const std::string rest = separator + trailer;
  EXPECT_EQ(read_terminal(terminal, rest.size(), std::chrono::seconds(30)), rest);
  EXPECT_EQ(result.err, "");
  EXPECT_EQ(result.status, 0);
  for (const int descriptor : {terminal, terminal_end, pipe_ends[0]})
    close(descriptor);
}

// A large manual into a pipe: the pipe is grown past its first size, so that docsift does
// not wait for its reader after every block it writes.
TEST(Cli, LargeOutputGrowsThePipe) {
  temp_dir dir;
  const auto [source, manual] = many_sections(5000);
  dir.write("big.c", source);
  int pipe_ends[2];
  ASSERT_EQ(pipe2(pipe_ends, O_CLOEXEC), 0);
  const int first_size = fcntl(pipe_ends[0], F_GETPIPE_SZ);
  std::future<std::string> reader = std::async(std::launch::async, [&pipe_ends] {
    std::string out;
    char bytes[65536];
    for (ssize_t count; (count = read(pipe_ends[0], bytes, sizeof bytes)) > 0;)
      out.append(bytes, static_cast<std::size_t>(count));
    return out;
  });

  run_options options = in(dir.path, output_to::descriptor);
  options.stdout_descriptor = pipe_ends[1];
  const run_result result = run_docsift({"big.c"}, options);
  close(pipe_ends[1]);
  const std::string out = reader.get();
  EXPECT_GT(fcntl(pipe_ends[0], F_GETPIPE_SZ), first_size);
  EXPECT_EQ(result.err, "");
  EXPECT_EQ(result.status, 0);
  EXPECT_TRUE(out == manual + trailer);
  close(pipe_ends[0]);
}

}  // namespace
