// Times commands side by side as users run them, each writing into a pipe that cat reads:
// paired_runs ROUNDS NAME COMMAND... [-- NAME COMMAND...]... runs every command once a
// round, in an order that turns each round, and prints for each a line of its name, its
// median wall time, the median over the rounds of its time over the first command's in the
// same round, and its median user and system times (of the command, not of cat), in
// seconds. So a machine that slows or speeds up over the series moves both sides of each
// ratio alike.

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

struct command {
  std::string name;
  std::vector<char*> argv;
  std::vector<double> seconds;
  std::vector<double> ratios;
  std::vector<double> user;
  std::vector<double> system;
};

struct timing {
  double wall, user, system;
};

double seconds_of(const timeval& time) {
  return static_cast<double>(time.tv_sec) + static_cast<double>(time.tv_usec) / 1e6;
}

[[noreturn]] void fail(const char* what) {
  std::perror(what);
  std::exit(1);
}

// One run of `argv | cat >/dev/null`, from the first fork until both have ended.
timing run_into_cat(std::vector<char*>& argv) {
  static char cat[] = "cat";
  static char* cat_argv[] = {cat, nullptr};
  const auto start = std::chrono::steady_clock::now();
  int ends[2];
  if (pipe(ends) != 0) fail("pipe");
  const pid_t reader = fork();
  if (reader < 0) fail("fork");
  if (reader == 0) {
    const int null = open("/dev/null", O_WRONLY);
    if (dup2(ends[0], 0) < 0 || dup2(null, 1) < 0) _exit(126);
    close(ends[0]);
    close(ends[1]);
    execvp(cat, cat_argv);
    _exit(127);
  }
  const pid_t writer = fork();
  if (writer < 0) fail("fork");
  if (writer == 0) {
    if (dup2(ends[1], 1) < 0) _exit(126);
    close(ends[0]);
    close(ends[1]);
    execvp(argv[0], argv.data());
    _exit(127);
  }
  close(ends[0]);
  close(ends[1]);
  int status = 0;
  rusage usage{};
  timing taken{};
  for (const pid_t child : {writer, reader}) {
    if (wait4(child, &status, 0, &usage) != child) fail("wait4");
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
      static_cast<void>(std::fprintf(stderr, "paired_runs: %s failed\n", argv[0]));
      std::exit(1);
    }
    if (child == writer) taken = {0, seconds_of(usage.ru_utime), seconds_of(usage.ru_stime)};
  }
  taken.wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  return taken;
}

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const std::size_t middle = values.size() / 2;
  return values.size() % 2 == 1 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

}  // namespace

int main(int argc, char* argv[]) {
  if (argc < 4) {
    static_cast<void>(
        std::fputs("usage: paired_runs ROUNDS NAME COMMAND... [-- NAME COMMAND...]...\n", stderr));
    return 2;
  }
  const long rounds = std::strtol(argv[1], nullptr, 10);
  std::vector<command> commands;
  for (int at = 2; at < argc; ++at) {
    if (commands.empty() || std::string(argv[at]) == "--") {
      if (std::string(argv[at]) == "--") ++at;
      if (at + 1 >= argc) {
        static_cast<void>(std::fputs("paired_runs: a NAME without a COMMAND\n", stderr));
        return 2;
      }
      commands.push_back({argv[at], {}, {}, {}});
      continue;
    }
    commands.back().argv.push_back(argv[at]);
  }
  for (command& each : commands)
    each.argv.push_back(nullptr);
  for (command& each : commands)
    run_into_cat(each.argv);  // a warm-up: files in the cache, programs loaded
  for (long round = 0; round < rounds; ++round) {
    std::vector<timing> times(commands.size());
    for (std::size_t k = 0; k < commands.size(); ++k) {
      const std::size_t turn = (k + static_cast<std::size_t>(round)) % commands.size();
      times[turn] = run_into_cat(commands[turn].argv);
    }
    for (std::size_t k = 0; k < commands.size(); ++k) {
      commands[k].seconds.push_back(times[k].wall);
      commands[k].ratios.push_back(times[k].wall / times[0].wall);
      commands[k].user.push_back(times[k].user);
      commands[k].system.push_back(times[k].system);
    }
  }
  for (const command& each : commands) {
    std::printf("%s,%.6f,%.4f,%.6f,%.6f\n", each.name.c_str(), median(each.seconds),
                median(each.ratios), median(each.user), median(each.system));
  }
  return 0;
}
