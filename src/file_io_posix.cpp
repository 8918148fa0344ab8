#include "file_io.hpp"

#include <cerrno>
#include <utility>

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

source_file::source_file(std::string_view name, std::span<char> first_block, output_file& output)
    : output_(output), first_block_(first_block) {
  if (name.find('\0') != std::string_view::npos) return;
  descriptor_ = retry_interrupted([name] { return open(name.data(), O_RDONLY | O_CLOEXEC); });
  const auto no_file = [this] { close(std::exchange(descriptor_, -1)); };
  if (descriptor_ < 0) return;
#ifndef __linux__
  // Other systems may hand a directory's raw entries over as text: told as it opens.
  if (is_folder(descriptor_)) {
    no_file();
    return;
  }
#endif
  // Linux fails every read of a directory: told from a read error only then, at no cost to
  // the files that read.
  first_read_ = read_file(first_block.data(), first_block.size());
  if (first_read_ < 0 && is_folder(descriptor_)) no_file();
}

source_file::~source_file() {
  if (descriptor_ >= 0) close(descriptor_);
}

std::ptrdiff_t source_file::read_file(char* into, std::size_t size) const {
  return retry_interrupted([&] { return read(descriptor_, into, size); });
}

bool output_file::is(int source) {
  if (!known_) {
    known_ = true;
    struct stat status {};
    regular_ = fstat(descriptor_, &status) == 0 && S_ISREG(status.st_mode);
    device_ = static_cast<std::uint64_t>(status.st_dev);
    file_ = static_cast<std::uint64_t>(status.st_ino);
  }
  struct stat status {};
  return regular_ && fstat(source, &status) == 0 &&
         static_cast<std::uint64_t>(status.st_dev) == device_ &&
         static_cast<std::uint64_t>(status.st_ino) == file_;
}

// A terminal shows UTF-8 as it stands: messages need nothing of their own.
descriptor_sink::descriptor_sink(int descriptor, text_kind /*kind*/) : descriptor_(descriptor) {}

std::ptrdiff_t descriptor_sink::write_some(const char* from, std::size_t size) {
  // A write this large means a large output, worth a larger pipe.
  if (!pipe_sized_ && size >= std::size_t{64} * 1024) {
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
