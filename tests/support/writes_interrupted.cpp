// Loaded into a run with LD_PRELOAD: every write to standard output or the error stream is
// first interrupted by a signal before it moves any data, as a write to a pipe or a
// terminal can be. A writer that does not try again loses the manual and fails the run.

#include <sys/syscall.h>  // SYS_write, to write without calling ourselves
#include <unistd.h>

#include <cerrno>

// NOLINTNEXTLINE(readability-inconsistent-declaration-parameter-name): theirs is reserved
extern "C" ssize_t write(int descriptor, const void* from, size_t size) {
  static bool interrupted = false;
  if ((descriptor == 1 || descriptor == 2) && !interrupted) {
    interrupted = true;
    errno = EINTR;
    return -1;
  }
  interrupted = false;
  return syscall(SYS_write, descriptor, from, size);
}
