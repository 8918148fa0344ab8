/*
 * Runs a program as a child process under chosen limits, streams and environment, and reports its
 * output and how it ended. run_docsift picks the binary and an optional wrapper from the
 * environment and hands over to run_program, which opens the streams, builds the argument and
 * environment arrays, forks, and then waits by polling or by tracing. Between fork and exec the
 * child works only with what was prepared before the fork. Output is captured in files of a
 * temporary directory, which are read back once the child has ended.
 */
#include "run_program.hpp"

#include <fcntl.h>
#include <signal.h>
#include <sys/ptrace.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>
#include <system_error>
#include <thread>

namespace docsift::testing {

namespace {

// Takes the reason from errno, so it must be called before anything else can change that.
[[noreturn]] void fail_system(const char* what) {
  throw std::system_error(errno, std::generic_category(), what);
}

// In the child, between fork and exec: only async-signal-safe calls.
[[noreturn]] void exec_child(const std::string& program, std::vector<char*>& argv,
                             std::vector<char*>& envp, const run_options& options, int out_fd,
                             int err_fd) {
  // An ignored signal stays ignored across exec, so the default is restored here whatever the test
  // process had set; a write to a broken pipe then ends the program by signal.
  if (signal(SIGPIPE, SIG_DFL) == SIG_ERR) _exit(126);
  if (chdir(options.directory.c_str()) != 0) _exit(126);
  // Zero leaves a limit as inherited. Here and below the hard limit is set along with the soft
  // one, so an unprivileged program cannot raise it again.
  if (options.max_open_files > 0) {
    const rlimit limit{static_cast<rlim_t>(options.max_open_files),
                       static_cast<rlim_t>(options.max_open_files)};
    if (setrlimit(RLIMIT_NOFILE, &limit) != 0) _exit(126);
  }
  if (options.max_output_bytes > 0) {
    const rlimit limit{static_cast<rlim_t>(options.max_output_bytes),
                       static_cast<rlim_t>(options.max_output_bytes)};
    // This limit holds for every file the child writes, the captured standard error included.
    if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(126);
  }
  // A sanitizer reserves far more address space than the program uses and would not start under
  // such a limit; run_program passes a limit through ASAN_OPTIONS instead.
  if (options.max_address_space > 0 && !built_with_sanitizer) {
    const rlimit limit{static_cast<rlim_t>(options.max_address_space),
                       static_cast<rlim_t>(options.max_address_space)};
    if (setrlimit(RLIMIT_AS, &limit) != 0) _exit(126);
  }
  // Being traced makes the child stop at its exec, which is the stop trace_system_calls waits for
  // first.
  if (options.count_system_calls && ptrace(PTRACE_TRACEME, 0, nullptr, nullptr) != 0) _exit(126);
  if (options.stdin_mode == input_from::closed) {
    static_cast<void>(close(0));
  } else if (options.stdin_mode == input_from::descriptor &&
             dup2(options.stdin_descriptor, 0) < 0) {
    _exit(126);
  }
  if (options.stdout_mode == output_to::closed) {
    static_cast<void>(close(1));
  } else if (dup2(out_fd, 1) < 0) {
    _exit(126);
  }
  if (dup2(err_fd, 2) < 0) _exit(126);
  // dup2 leaves its copies open across exec, while the descriptors run_program opened are marked
  // close-on-exec, so the program does not inherit those under their old numbers.
  execvpe(program.c_str(), argv.data(), envp.data());
  // Status 127 means the program could not be started, 126 that the setup before it failed. _exit
  // skips the exit handlers and stdio buffers copied from the test process, which would otherwise
  // run or be written twice.
  _exit(127);
}

// Runs the traced child to its end, counting each system call it makes as it enters it.
// The child stops first at its exec; each stop after that is a system call's entry or exit,
// told apart by PTRACE_GET_SYSCALL_INFO, or a signal, which is passed on.
int trace_system_calls(pid_t child, std::map<long, int>& counts) {
  int wait_status = 0;
  // A child that failed in its setup or exec has ended without a stop, and its status is returned
  // as it is.
  if (waitpid(child, &wait_status, 0) != child || !WIFSTOPPED(wait_status)) return wait_status;
  // The first option marks system call stops with an extra 0x80, so that they differ from a real
  // SIGTRAP; the second kills the child if the test process dies. No option follows new threads or
  // processes, so only the child's own first thread is counted.
  ptrace(PTRACE_SETOPTIONS, child, nullptr, PTRACE_O_TRACESYSGOOD | PTRACE_O_EXITKILL);
  int signal_to_pass = 0;
  for (;;) {
    if (ptrace(PTRACE_SYSCALL, child, nullptr, signal_to_pass) != 0) fail_system("ptrace");
    signal_to_pass = 0;
    if (waitpid(child, &wait_status, 0) != child) fail_system("waitpid");
    if (WIFEXITED(wait_status) || WIFSIGNALED(wait_status)) return wait_status;
    if (WSTOPSIG(wait_status) != (SIGTRAP | 0x80)) {
      // The signal is held back until the next resume hands it over; without that the child would
      // never receive it.
      signal_to_pass = WSTOPSIG(wait_status);
      continue;
    }
    __ptrace_syscall_info info{};
    if (ptrace(PTRACE_GET_SYSCALL_INFO, child, sizeof info, &info) <= 0) fail_system("ptrace");
    // Each call stops the child on entry and again on exit, so counting both would double the
    // numbers.
    if (info.op == PTRACE_SYSCALL_INFO_ENTRY) ++counts[static_cast<long>(info.entry.nr)];
  }
}

}  // namespace

temp_dir::temp_dir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "docsift-test-XXXXXX").string();
  // mkdtemp replaces the X's in place, which is why the pattern must be a writable string and why
  // it holds the real name afterwards.
  if (mkdtemp(pattern.data()) == nullptr) fail_system("mkdtemp");
  path = pattern;
}

temp_dir::~temp_dir() {
  // With an error code to fill, remove_all reports a failed removal there instead of throwing out
  // of the destructor.
  std::error_code ignored;
  std::filesystem::remove_all(path, ignored);
}

std::string temp_dir::write(const std::string& name, std::string_view bytes) const {
  const std::filesystem::path file = path / name;
  std::ofstream stream(file, std::ios::binary);
  stream.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // A stream that failed to open or write stays failed, so this one check after the flush covers
  // all the steps.
  if (!stream.flush()) throw std::runtime_error("cannot write " + file.string());
  return file.string();
}

std::string read_file(const std::filesystem::path& path) {
  std::ifstream stream(path, std::ios::binary);
  if (!stream) throw std::runtime_error("cannot read " + path.string());
  return {std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>()};
}

run_result run_program(const std::string& program, const std::vector<std::string>& arguments,
                       const run_options& options) {
  // Files take any amount of output without a reader, so the child cannot block on a full pipe
  // while it is waited for. The directory goes when this function returns, so both files are read
  // before that.
  temp_dir capture;
  const std::string out_path = (capture.path / "stdout").string();
  const std::string err_path = (capture.path / "stderr").string();
  const int err_fd = open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  int out_fd = -1;
  int reader_fd = -1;
  switch (options.stdout_mode) {
    case output_to::capture:
      out_fd = open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
      break;
    case output_to::path:
      // Without O_CREAT the path has to exist already.
      out_fd = open(options.stdout_path.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
      break;
    case output_to::closed:
      break;
    case output_to::descriptor:
      // A copy of the caller's descriptor, so that closing out_fd later leaves the caller's own
      // open. Its number is at least 3, out of the way of the standard streams.
      out_fd = fcntl(options.stdout_descriptor, F_DUPFD_CLOEXEC, 3);
      break;
    case output_to::broken_pipe:
    case output_to::early_close: {
      int ends[2];
      if (pipe2(ends, O_CLOEXEC) != 0) fail_system("pipe2");
      if (options.stdout_mode == output_to::broken_pipe) {
        // With no reader left, the child's first write already meets a broken pipe; early_close
        // keeps the reader until one byte has come.
        close(ends[0]);
      } else {
        reader_fd = ends[0];
      }
      out_fd = ends[1];
      break;
    }
  }
  if (err_fd < 0 || (out_fd < 0 && options.stdout_mode != output_to::closed)) {
    fail_system("open");
  }

  std::vector<std::string> words{program};
  words.insert(words.end(), arguments.begin(), arguments.end());
  // These pointers lead into the strings of words, which must not change or move until the fork.
  std::vector<char*> argv;
  for (std::string& word : words)
    argv.push_back(word.data());
  argv.push_back(nullptr);

  // The test's own environment, with the preload added: built before fork, since the child
  // may only make async-signal-safe calls.
  std::vector<std::string> variables;
  for (char** variable = environ; *variable != nullptr; ++variable) {
    // An inherited LD_PRELOAD is dropped only when the options bring their own, so that the name
    // does not appear twice.
    if (options.preload.empty() || std::strncmp(*variable, "LD_PRELOAD=", 11) != 0)
      variables.emplace_back(*variable);
  }
  if (!options.preload.empty()) variables.push_back("LD_PRELOAD=" + options.preload);
  if (built_with_sanitizer && options.max_address_space > 0) {
    // The sanitizer's own ceiling on memory, where an address-space limit cannot serve.
    const auto asan = std::find_if(variables.begin(), variables.end(), [](const std::string& v) {
      return v.starts_with("ASAN_OPTIONS=");
    });
    // The shift turns bytes into MiB: 67108864 becomes 64.
    const std::string limit =
        "hard_rss_limit_mb=" + std::to_string(options.max_address_space >> 20);
    if (asan == variables.end()) {
      variables.push_back("ASAN_OPTIONS=" + limit);
    } else {
      *asan += ":" + limit;
    }
  }
  // Filled only after the last variable is added, since a growing vector moves its strings and
  // would leave earlier pointers dangling.
  std::vector<char*> envp;
  for (std::string& variable : variables)
    envp.push_back(variable.data());
  envp.push_back(nullptr);

  const pid_t child = fork();
  if (child < 0) fail_system("fork");
  if (child == 0) exec_child(program, argv, envp, options, out_fd, err_fd);
  // The child has its own copies. Were the pipe's write end kept open here, the read below would
  // wait for ever on a child that ends without writing.
  if (out_fd >= 0) close(out_fd);
  close(err_fd);
  if (reader_fd >= 0) {
    char byte;
    // Waits for one byte or the end of the pipe, trying again after a signal; closing the reader
    // then breaks the pipe in the middle of the child's output.
    while (read(reader_fd, &byte, 1) < 0 && errno == EINTR) {
    }
    close(reader_fd);
  }

  run_result result;
  int wait_status = 0;
  // Tracing waits for the child's end by itself, so the polling loop and its timeout are passed
  // over.
  if (options.count_system_calls) wait_status = trace_system_calls(child, result.system_calls);
  const auto deadline =
      std::chrono::steady_clock::now() + std::chrono::seconds(options.timeout_seconds);
  while (!options.count_system_calls) {
    const pid_t done = waitpid(child, &wait_status, WNOHANG);
    if (done == child) break;
    if (done < 0 && errno != EINTR) fail_system("waitpid");
    // After the kill the loop goes on until waitpid has collected the child, which leaves no
    // zombie and records SIGKILL as the signal. The flag keeps the kill to one.
    if (std::chrono::steady_clock::now() > deadline && !result.timed_out) {
      result.timed_out = true;
      kill(child, SIGKILL);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  if (WIFEXITED(wait_status)) {
    result.status = WEXITSTATUS(wait_status);
  } else if (WIFSIGNALED(wait_status)) {
    result.signal = WTERMSIG(wait_status);
  }
  // In the other modes the output went elsewhere, and result.out stays empty.
  if (options.stdout_mode == output_to::capture) result.out = read_file(out_path);
  result.err = read_file(err_path);
  return result;
}

run_options in(const std::filesystem::path& directory, output_to stdout_mode,
               const std::string& stdout_path) {
  run_options options;
  options.directory = directory;
  options.stdout_mode = stdout_mode;
  options.stdout_path = stdout_path;
  return options;
}

std::string docsift_binary() {
  const char* other = std::getenv("DOCSIFT_TEST_BINARY");
  // A variable that is set but empty counts as unset.
  return other != nullptr && *other != '\0' ? other : DOCSIFT_BINARY;
}

namespace {

// A build that writes CR LF line ends, such as the Windows one, checked as if it wrote LF:
// the program drops every CR it reads, so each CR LF it writes is a newline of its own.
void undo_line_ends(std::string& text) {
  std::string::size_type at = 0;
  // After the erase, at stands on the newline, so one CR is dropped for each LF: "\r\r\n" becomes
  // "\r\n", not "\n".
  while ((at = text.find("\r\n", at)) != std::string::npos)
    text.erase(at, 1);
}

// Whether the wrapper, not docsift, ended the run: docsift never ends with status 1 without
// a message of its own, while Wine now and then drops a run with none, or with one of its own.
bool dropped_by_wrapper(const run_result& result) {
  return result.status == 1 && result.out.empty() &&
         (result.err.empty() || result.err.starts_with("wine"));
}

}  // namespace

bool docsift_wrapped() {
  const char* wrapper = std::getenv("DOCSIFT_TEST_WRAPPER");
  return wrapper != nullptr && *wrapper != '\0';
}

run_result run_docsift(const std::vector<std::string>& arguments, const run_options& options) {
  const char* wrapper = std::getenv("DOCSIFT_TEST_WRAPPER");
  const bool wrapped = docsift_wrapped();
  std::string program = docsift_binary();
  std::vector<std::string> words;
  if (wrapped) {
    // The wrapper is split at white space, with no quoting: "valgrind -q" runs valgrind with -q,
    // the docsift binary and then the test's arguments.
    std::istringstream wrapper_words(wrapper);
    wrapper_words >> program;
    for (std::string word; wrapper_words >> word;)
      words.push_back(word);
    words.push_back(docsift_binary());
  }
  words.insert(words.end(), arguments.begin(), arguments.end());
  run_options run = options;
  // valgrind, qemu and Wine reserve more address space than docsift needs, but not this.
  if (wrapped && run.max_address_space > 0) {
    // Raises a smaller limit to 4 GiB and keeps a larger one; zero, meaning no limit, is left
    // alone by the condition above.
    run.max_address_space = std::max(run.max_address_space, long{4} << 30);
  }
  run_result result = run_program(program, words, run);
  // One more try only: the second result stands, even if it looks dropped as well.
  if (wrapped && dropped_by_wrapper(result)) result = run_program(program, words, run);
  const char* newline = std::getenv("DOCSIFT_TEST_NEWLINE");
  if (newline != nullptr && std::string_view(newline) == "crlf") {
    undo_line_ends(result.out);
    undo_line_ends(result.err);
  }
  return result;
}

}  // namespace docsift::testing
