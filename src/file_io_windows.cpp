#include <fcntl.h>     // _O_RDONLY, _O_BINARY, _O_NOINHERIT
#include <io.h>        // _open, _read, _write, _close, _isatty
#include <sys/stat.h>  // _fstat64, to turn directories away

#include <algorithm>
#include <climits>

#include "file_io.hpp"

namespace docsift {

namespace {

// The C runtime's calls take their sizes as unsigned int.
unsigned int call_size(std::size_t size) {
  return static_cast<unsigned int>(std::min<std::size_t>(size, INT_MAX));
}

}  // namespace

// The C runtime keeps descriptors 0 to 2 for the standard streams whether they are open or
// not, so no source file can take their place.
void reserve_standard_streams() {}

int open_source_file(const char* name) {
  // Binary: carriage returns and Ctrl-Z are the text reader's business, the same as
  // everywhere else.
  const int descriptor = _open(name, _O_RDONLY | _O_BINARY | _O_NOINHERIT);
  if (descriptor < 0) return -1;
  struct _stat64 status {};
  if (_fstat64(descriptor, &status) != 0 || (status.st_mode & _S_IFMT) == _S_IFDIR) {
    _close(descriptor);
    return -1;
  }
  return descriptor;
}

file_source::~file_source() {
  _close(descriptor_);
}

std::ptrdiff_t file_source::read_some(char* into, std::size_t size) {
  return _read(descriptor_, into, call_size(size));
}

// The standard streams stay in text mode, so each newline goes out as CR LF.
std::ptrdiff_t descriptor_sink::write_some(const char* from, std::size_t size) {
  return _write(descriptor_, from, call_size(size));
}

bool descriptor_sink::is_terminal() const {
  return _isatty(descriptor_) != 0;
}

bool descriptor_sink::close() {
  const int descriptor = descriptor_;
  descriptor_ = -1;
  return _close(descriptor) == 0;
}

}  // namespace docsift
