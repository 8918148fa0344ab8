// The binary end to end: standard output, the error stream and the exit status, each
// compared byte for byte.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "expected_output.hpp"
#include "reference_model.hpp"
#include "run_program.hpp"

namespace {

using namespace docsift::testing;

const std::string usage =
    "\nDOCSIFT 1.0.0: manual-section extractor, copyright (c) 2026 the docsift developers,\n"
    "free software under the MIT licence; see the LICENSE file.\n\n"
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

TEST(Cli, RunsAsTheCommandLineSays) {
  const std::vector<cli_case> cases = {
      {"no arguments", {}, trailer, "", 0},
      {"help", {"-h"}, "", usage, 1},
      {"help before file names opens none of them", {"-h", "a.c", "missing.c"}, "", usage, 1},
      {"help after a file name is a file name",
       {"a.c", "-h"},
       alpha + trailer,
       not_opened("-h"),
       0},
      {"help look-alikes are file names",
       {"-H", "-help", "/h", "--help"},
       trailer,
       not_opened("-H") + not_opened("-help") + not_opened("/h") + not_opened("--help"),
       0},
      {"files in order, nothing for one without sections",
       {"b.c", "plain.c", "a.c"},
       beta + alpha + trailer,
       "",
       0},
      {"the same file twice", {"a.c", "a.c"}, alpha + alpha + trailer, "", 0},
      {"a missing file is skipped",
       {"a.c", "missing.c", "b.c"},
       alpha + beta + trailer,
       not_opened("missing.c"),
       0},
      {"no file opens", {"x", "y"}, trailer, not_opened("x") + not_opened("y"), 0},
      {"a directory does not open",
       {"dir", "a.c", "."},
       alpha + trailer,
       not_opened("dir") + not_opened("."),
       0},
      {"a dash is a file name", {"-"}, body("named dash\n") + separator + trailer, "", 0},
      {"a name is printed as given",
       {"./dir/../nothing%s.c"},
       trailer,
       not_opened("./dir/../nothing%s.c"),
       0},
      {"an empty name", {""}, trailer, not_opened(""), 0},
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

}  // namespace
