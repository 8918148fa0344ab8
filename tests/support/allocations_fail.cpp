// Loaded into a run with LD_PRELOAD: once the run has written to standard output, every
// allocation fails, as it does when memory runs out part of the way through a run.

#include <sys/syscall.h>  // SYS_write, to write without calling ourselves
#include <unistd.h>

#include <cerrno>
#include <cstddef>

namespace {
bool written = false;
}  // namespace

// glibc's own allocator, which malloc is otherwise.
// NOLINTNEXTLINE(bugprone-reserved-identifier,cert-dcl37-c,cert-dcl51-cpp): glibc's name
extern "C" void* __libc_malloc(std::size_t size);

// NOLINTNEXTLINE(readability-inconsistent-declaration-parameter-name): theirs is reserved
extern "C" void* malloc(std::size_t size) {
  if (written) {
    errno = ENOMEM;
    return nullptr;
  }
  return __libc_malloc(size);
}

// NOLINTNEXTLINE(readability-inconsistent-declaration-parameter-name): theirs is reserved
extern "C" ssize_t write(int descriptor, const void* from, size_t size) {
  if (descriptor == 1) written = true;
  return syscall(SYS_write, descriptor, from, size);
}
