// Loaded into a run with LD_PRELOAD: every read of a source file is first interrupted by a
// signal before it moves any data, as a read of a FIFO, a terminal or a network file system
// can be. A reader that does not try again loses the file.

#include <sys/syscall.h>  // SYS_read, to read without calling ourselves
#include <unistd.h>

#include <cerrno>

// NOLINTNEXTLINE(readability-inconsistent-declaration-parameter-name): theirs is reserved
extern "C" ssize_t read(int descriptor, void* into, size_t size) {
  static bool interrupted = false;
  if (descriptor > 2 && !interrupted) {
    interrupted = true;
    errno = EINTR;
    return -1;
  }
  interrupted = false;
  return syscall(SYS_read, descriptor, into, size);
}
