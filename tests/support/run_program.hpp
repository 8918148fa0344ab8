#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace docsift::testing {

// Whether the tests, and so the program, are built with a sanitizer that maps shadow memory.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
inline constexpr bool built_with_sanitizer = true;
#elif defined(__has_feature)
inline constexpr bool built_with_sanitizer = __has_feature(address_sanitizer) ||
                                             __has_feature(thread_sanitizer) ||
                                             __has_feature(memory_sanitizer);
#else
inline constexpr bool built_with_sanitizer = false;
#endif

// A folder of its own for a test, removed with everything in it when the test ends.
struct temp_dir {
  temp_dir();
  ~temp_dir();
  temp_dir(const temp_dir&) = delete;
  temp_dir& operator=(const temp_dir&) = delete;

  // Writes `bytes` to the file `name` in the folder; returns its path.
  std::string write(const std::string& name, std::string_view bytes) const;

  std::filesystem::path path;
};

// Reads a whole file as bytes.
std::string read_file(const std::filesystem::path& path);

// Where the program's standard output goes.
enum class output_to {
  capture,      // a file read back into run_result::out
  path,         // the file named by run_options::stdout_path, appended to as `>>` does
  closed,       // nowhere: descriptor 1 is closed
  broken_pipe,  // a pipe whose reading end is already closed
  early_close,  // a pipe whose reader takes one byte and goes away, as `| head -c 1` does
  descriptor,   // run_options::stdout_descriptor, such as a pseudo-terminal
};

// Where the program's standard input comes from.
enum class input_from {
  inherited,   // the test's own
  closed,      // nowhere: descriptor 0 is closed
  descriptor,  // run_options::stdin_descriptor, such as a pipe the test writes into
};

struct run_options {
  std::filesystem::path directory = ".";  // working directory of the run
  output_to stdout_mode = output_to::capture;
  std::string stdout_path;
  int stdout_descriptor = -1;
  input_from stdin_mode = input_from::inherited;
  int stdin_descriptor = -1;
  std::string preload;     // a shared object loaded into the run first (LD_PRELOAD)
  int max_open_files = 0;  // the run's descriptor limit, or 0 to inherit it
  // Ceilings, so that a fault that makes a run write or allocate without end fails its test
  // and spares the machine: the most a run may write to a file (SIGXFSZ past it), and its
  // address space (a program built with a sanitizer, which reserves far more, is held by
  // the sanitizer's own limit on memory instead). A wrapped run gets more, for the wrapper.
  long max_output_bytes = long{256} << 20;
  long max_address_space = long{512} << 20;
  int timeout_seconds = 300;        // a run still going then is killed: nothing may hang
  bool count_system_calls = false;  // run_result::system_calls counts them, by ptrace
};

// Runs in `directory`, standard output captured; `stdout_mode` other than that.
run_options in(const std::filesystem::path& directory, output_to stdout_mode = output_to::capture,
               const std::string& stdout_path = {});

struct run_result {
  std::string out;
  std::string err;
  int status = -1;  // exit status, or -1 when a signal ended the run
  int signal = 0;   // the signal that ended the run, or 0
  bool timed_out = false;
  std::map<long, int> system_calls;  // how often each was made, by number, where counted
};

// Runs `program` with `arguments` and waits for it.
run_result run_program(const std::string& program, const std::vector<std::string>& arguments,
                       const run_options& options = {});

// The docsift binary under test: the one built with the tests, or the one that
// DOCSIFT_TEST_BINARY names, such as the Windows build.
std::string docsift_binary();

// Whether the binary under test runs under the command in DOCSIFT_TEST_WRAPPER.
bool docsift_wrapped();

// Runs the docsift binary under test; under the command in DOCSIFT_TEST_WRAPPER, such as
// "valgrind -q --error-exitcode=1" or "wine64", where that is set. Where
// DOCSIFT_TEST_NEWLINE is "crlf", the program writes CR LF line ends, which come back as LF.
run_result run_docsift(const std::vector<std::string>& arguments, const run_options& options = {});

}  // namespace docsift::testing
