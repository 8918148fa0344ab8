// Windows passes a program its command line as one string and leaves the rest to it. The
// arguments are read here from the wide-character command line, the way the Microsoft C
// runtime reads them, and then expanded as a POSIX shell would have expanded them (the rules
// themselves are in command_line_rules.cpp; this file makes the system calls):
//   - an argument `@name`, where `name` is a file, stands for the names listed in it, one a
//     line (UTF-8, LF or CR LF, blank lines skipped), taken as they are;
//   - an argument with `*` or `?` in its last component, not written in double quotes,
//     stands for the names that match it, sorted, with the folder part as written; one that
//     matches nothing stays as it is.

#include <fcntl.h>    // _O_RDONLY, _O_BINARY
#include <io.h>       // _wsopen_s, _read, _close
#include <share.h>    // _SH_DENYNO
#include <windows.h>  // GetCommandLineW, FindFirstFileExW, CompareStringOrdinal

#include "command_line.hpp"
#include "command_line_rules.hpp"
#include "wtf8.hpp"

// The C runtime would expand wildcards itself, in the ANSI code page and unsorted, where
// this said so; source_names() does it instead.
extern "C" {
int _dowildcard = 0;
}

namespace docsift {

namespace {

bool is_file(const std::wstring& name) {
  const DWORD attributes = GetFileAttributesW(name.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

// Adds the names that a response file lists to `names`; false where it cannot be read.
bool read_response_file(const std::wstring& name, std::vector<std::string>& names) {
  int descriptor = -1;
  if (_wsopen_s(&descriptor, name.c_str(), _O_RDONLY | _O_BINARY, _SH_DENYNO, 0) != 0) {
    return false;
  }
  std::string content;  // read whole before any name is taken, so that a failure adds none
  char chunk[4096];
  int count = 0;
  while ((count = _read(descriptor, chunk, sizeof chunk)) > 0)
    content.append(chunk, static_cast<std::size_t>(count));
  _close(descriptor);
  if (count < 0) return false;
  const std::vector<std::string> listed = response_file_names(content);
  names.insert(names.end(), listed.begin(), listed.end());
  return true;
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

std::vector<std::string> source_names(int /*argc*/, char* /*argv*/[]) {
  std::vector<std::string> names;
  for (const command_line_argument& each : split_command_line(GetCommandLineW())) {
    if (each.text.starts_with(L'@') && is_file(each.text.substr(1)) &&
        read_response_file(each.text.substr(1), names)) {
      continue;
    }
    if (!each.quoted && has_wildcard(each.text)) {
      std::vector<std::string> found = expand_wildcards(each.text);
      if (!found.empty()) {
        names.insert(names.end(), found.begin(), found.end());
        continue;
      }
    }
    names.push_back(wtf8_from_wide(each.text));
  }
  return names;
}

}  // namespace docsift
