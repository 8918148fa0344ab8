#include "file_io.hpp"

#include <cerrno>

#include <fcntl.h>     // open, fcntl
#include <sys/stat.h>  // fstat, to tell directories and standard output's file
#include <unistd.h>    // read, write, close, isatty

namespace docsift {

namespace {

// Retries a system call that a signal interrupted before it could move any data.
template <typename Call>
auto retry_interrupted(Call call) {
  for (;;) {
    const auto result = call();
    if (result >= 0 || errno != EINTR) return result;
  }
}

// A write this large means a large output, worth a larger pipe.
constexpr std::size_t large_write = std::size_t{64} * 1024;

// Asks for a pipe of 1 MiB where the descriptor is a pipe. Where it is not, or the system
// refuses (a limit on pipe memory), the pipe stays as it is: output is only slower.
void enlarge_pipe([[maybe_unused]] int descriptor) {
#ifdef F_SETPIPE_SZ
  struct stat status {};
  if (fstat(descriptor, &status) == 0 && S_ISFIFO(status.st_mode)) {
    static_cast<void>(fcntl(descriptor, F_SETPIPE_SZ, 1 << 20));
  }
#endif
}

bool is_folder(int descriptor) {
  struct stat status {};
  return fstat(descriptor, &status) == 0 && S_ISDIR(status.st_mode);
}

}  // namespace

void reserve_standard_streams() {
  for (int descriptor = 0; descriptor <= 2; ++descriptor) {
    if (fcntl(descriptor, F_GETFD) == -1 && errno == EBADF) {
      // Opening takes the lowest free descriptor, which is this one.
      if (open("/dev/null", O_RDONLY) != descriptor) return;
    }
  }
}

int open_source_file(std::string_view name) {
  if (name.find('\0') != std::string_view::npos) return -1;
  const int descriptor =
      retry_interrupted([name] { return open(name.data(), O_RDONLY | O_CLOEXEC); });
  if (descriptor < 0) return -1;
#ifndef __linux__
  // A directory is no source file. Linux fails every read of one, which the caller tells
  // from a read error after the fact, at no cost to the files that read; other systems may
  // hand its raw entries over as text, so there it must not open at all.
  if (is_folder(descriptor)) {
    close(descriptor);
    return -1;
  }
#endif
  return descriptor;
}

file_source::~file_source() {
  close(descriptor_);
}

std::ptrdiff_t file_source::read_file(char* into, std::size_t size) const {
  return retry_interrupted([&] { return read(descriptor_, into, size); });
}

bool output_file::is(int source) {
  if (!known_) {
    known_ = true;
    struct stat status {};
    regular_ = fstat(descriptor_, &status) == 0 && S_ISREG(status.st_mode);
    device_ = status.st_dev;
    file_ = status.st_ino;
  }
  struct stat status {};
  return regular_ && fstat(source, &status) == 0 && status.st_dev == device_ &&
         status.st_ino == file_;
}

bool file_source::is_folder() const {
  return docsift::is_folder(descriptor_);
}

// A terminal shows UTF-8 as it stands: messages need nothing of their own.
descriptor_sink::descriptor_sink(int descriptor, text_kind /*kind*/) : descriptor_(descriptor) {}

std::ptrdiff_t descriptor_sink::write_some(const char* from, std::size_t size) {
  if (!pipe_sized_ && size >= large_write) {
    pipe_sized_ = true;
    enlarge_pipe(descriptor_);
  }
  return retry_interrupted([&] { return write(descriptor_, from, size); });
}

bool descriptor_sink::is_terminal() const {
  return isatty(descriptor_) == 1;
}

bool descriptor_sink::close() {
  const int descriptor = descriptor_;
  descriptor_ = -1;
  return ::close(descriptor) == 0 || errno == EINTR;
}

}  // namespace docsift
