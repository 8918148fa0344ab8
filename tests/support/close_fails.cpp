// Loaded into a run with LD_PRELOAD: closing standard output fails, as it can on NFS or
// over quota, where data that every write accepted is only found unstorable at the close.

#include <sys/syscall.h>  // SYS_close, to close without calling ourselves
#include <unistd.h>

#include <cerrno>

// NOLINTNEXTLINE(readability-inconsistent-declaration-parameter-name): theirs is reserved
extern "C" int close(int descriptor) {
  const long result = syscall(SYS_close, descriptor);
  if (descriptor == 1 && result == 0) {
    errno = EIO;
    return -1;
  }
  return static_cast<int>(result);
}
