// Windows passes a program its command line as one string and leaves the rest to it. The
// arguments are read here from the wide-character command line, the way the Microsoft C
// runtime reads them, and then expanded as a POSIX shell would have expanded them (the rules
// themselves are in command_line_rules.cpp; this file makes the system calls):
//   - an argument `@name`, where `name` is a file, stands for the names listed in it, one a
//     line (UTF-8, or UTF-16 after its byte-order mark; LF or CR LF; blank lines skipped),
//     taken as they are, each as soon as its line has been read;
//   - an argument with `*` or `?` in its last component, not written in double quotes,
//     stands for the names that match it, sorted, with the folder part as written; one that
//     matches nothing stays as it is.

#include <fcntl.h>     // _O_RDONLY, _O_BINARY
#include <io.h>        // _wsopen_s, _read, _close
#include <share.h>     // _SH_DENYNO
#include <sys/stat.h>  // _fstat64, a response file's size
#include <windows.h>   // GetCommandLineW, FindFirstFileExW, CompareStringOrdinal

#include <cstdint>
#include <optional>

#include "command_line.hpp"
#include "command_line_rules.hpp"
#include "wtf8.hpp"

// The C runtime would expand wildcards itself, in the ANSI code page and unsorted, where
// this said so; walk_source_names() does it instead.
extern "C" {
int _dowildcard = 0;
}

namespace docsift {

namespace {

bool is_file(const std::wstring& name) {
  const DWORD attributes = GetFileAttributesW(name.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

// How reading a response file ended.
enum class list_end { read, not_opened, stopped };

// Hands `handler` the names a response file lists, as they are read. A file that does not
// open is no list, and its argument a name.
list_end read_response_file(const std::wstring& name, name_handler& handler) {
  int descriptor = -1;
  if (_wsopen_s(&descriptor, name.c_str(), _O_RDONLY | _O_BINARY, _SH_DENYNO, 0) != 0) {
    return list_end::not_opened;
  }
  struct _stat64 status {};
  std::optional<std::uint64_t> size;
  if (_fstat64(descriptor, &status) == 0) size = static_cast<std::uint64_t>(status.st_size);
  response_file_reader reader([&handler](std::string_view listed) { return handler.take(listed); },
                              size);
  char chunk[65536];
  int count = 0;
  bool going = true;
  while (going && (count = _read(descriptor, chunk, sizeof chunk)) > 0)
    going = reader.read({chunk, static_cast<std::size_t>(count)});
  _close(descriptor);
  if (going && count < 0) {
    handler.list_read_failed(wtf8_from_wide(name));
    return list_end::stopped;
  }
  if (going) going = reader.finish();
  if (!reader.refusal().empty()) {
    handler.list_refused(wtf8_from_wide(name), reader.refusal());
    return list_end::read;
  }
  return going ? list_end::read : list_end::stopped;
}

// Letters compared as Windows compares names, without regard to case.
bool same_letter(wchar_t a, wchar_t b) {
  return a == b || CompareStringOrdinal(&a, 1, &b, 1, TRUE) == CSTR_EQUAL;
}

// The names that `pattern` matches; none where nothing does. Each name in the folder is
// matched here rather than by the system, which also matches short 8.3 names.
std::vector<std::string> expand_wildcards(const std::wstring& pattern) {
  const std::wstring folder = pattern.substr(0, last_component(pattern));
  std::vector<std::wstring> entries;
  WIN32_FIND_DATAW entry;
  const HANDLE search = FindFirstFileExW((folder + L"*").c_str(), FindExInfoBasic, &entry,
                                         FindExSearchNameMatch, nullptr, 0);
  if (search == INVALID_HANDLE_VALUE) return {};
  do {
    entries.emplace_back(entry.cFileName);
  } while (FindNextFileW(search, &entry));
  FindClose(search);
  return matching_names(pattern, entries, same_letter);
}

}  // namespace

void walk_source_names(int /*argc*/, char* /*argv*/[], name_handler& handler) {
  for (const command_line_argument& each : split_command_line(GetCommandLineW())) {
    if (each.text.starts_with(L'@') && is_file(each.text.substr(1))) {
      const list_end end = read_response_file(each.text.substr(1), handler);
      if (end == list_end::stopped) return;
      if (end == list_end::read) continue;
    }
    if (!each.quoted && has_wildcard(each.text)) {
      const std::vector<std::string> found = expand_wildcards(each.text);
      for (const std::string& name : found) {
        if (!handler.take(name)) return;
      }
      if (!found.empty()) continue;
    }
    if (!handler.take(wtf8_from_wide(each.text))) return;
  }
}

}  // namespace docsift
