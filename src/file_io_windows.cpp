#include <fcntl.h>     // _O_RDONLY, _O_BINARY, _O_NOINHERIT
#include <io.h>        // _wsopen_s, _read, _write, _close, _isatty, _get_osfhandle
#include <share.h>     // _SH_DENYNO
#include <sys/stat.h>  // _fstat64, to turn directories away
#include <windows.h>   // GetConsoleMode, WriteConsoleW

#include <algorithm>
#include <climits>
#include <string>

#include "file_io.hpp"
#include "wtf8.hpp"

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

// Names are WTF-8 (command_line_windows.cpp) and open by their wide form, so that every
// name Windows can hold opens, whatever the ANSI code page. Binary: carriage returns and
// Ctrl-Z are the text reader's business, the same as everywhere else. A directory is no
// source file, and reading one may succeed: it is told as it opens.
source_file::source_file(std::string_view name, std::span<char> first_block, output_file& output)
    : output_(output), first_block_(first_block) {
  if (name.find('\0') != std::string_view::npos) return;
  if (_wsopen_s(&descriptor_, wide_from_wtf8(name).c_str(), _O_RDONLY | _O_BINARY | _O_NOINHERIT,
                _SH_DENYNO, 0) != 0) {
    descriptor_ = -1;
    return;
  }
  struct _stat64 status {};
  if (_fstat64(descriptor_, &status) != 0 || (status.st_mode & _S_IFMT) == _S_IFDIR) {
    _close(descriptor_);
    descriptor_ = -1;
    return;
  }
  first_read_ = read_file(first_block.data(), first_block.size());
}

source_file::~source_file() {
  if (descriptor_ >= 0) _close(descriptor_);
}

std::ptrdiff_t source_file::read_file(char* into, std::size_t size) const {
  return _read(descriptor_, into, call_size(size));
}

namespace {

// A file's volume and number, which tell it from every other file open on the system.
bool identify(int descriptor, std::uint64_t& volume, std::uint64_t& file) {
  const auto handle = reinterpret_cast<HANDLE>(_get_osfhandle(descriptor));
  BY_HANDLE_FILE_INFORMATION information;
  if (GetFileType(handle) != FILE_TYPE_DISK || !GetFileInformationByHandle(handle, &information)) {
    return false;
  }
  volume = information.dwVolumeSerialNumber;
  file = std::uint64_t{information.nFileIndexHigh} << 32 | information.nFileIndexLow;
  return true;
}

}  // namespace

bool output_file::is(int source) {
  if (!known_) {
    known_ = true;
    regular_ = identify(descriptor_, device_, file_);
  }
  std::uint64_t volume = 0;
  std::uint64_t file = 0;
  return regular_ && identify(source, volume, file) && volume == device_ && file == file_;
}

// Messages to a console go in its wide characters, which show every name right whatever
// its code page; to a file or a pipe they go as UTF-8.
descriptor_sink::descriptor_sink(int descriptor, text_kind kind) : descriptor_(descriptor) {
  DWORD mode = 0;
  const auto handle = reinterpret_cast<HANDLE>(_get_osfhandle(descriptor));
  wide_console_ = kind == text_kind::messages && GetConsoleMode(handle, &mode) != 0;
}

// The standard streams stay in text mode, so each newline goes out as CR LF; a console
// needs no CR. A console is given its wide characters a few at a time, from a buffer of
// its own, so that writing a message never needs memory, even when memory has run out.
std::ptrdiff_t descriptor_sink::write_some(const char* from, std::size_t size) {
  if (wide_console_) {
    const auto handle = reinterpret_cast<HANDLE>(_get_osfhandle(descriptor_));
    for (std::string_view rest(from, size); !rest.empty();) {
      wchar_t wide[256];
      const wide_piece piece = wide_from_wtf8(rest, wide, std::size(wide));
      DWORD written = 0;
      if (WriteConsoleW(handle, wide, static_cast<DWORD>(piece.written), &written, nullptr) == 0) {
        return -1;
      }
      rest.remove_prefix(piece.taken);
    }
    return static_cast<std::ptrdiff_t>(size);
  }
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
