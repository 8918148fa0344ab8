// Windows passes a program its command line as one string and leaves the rest to it. The
// arguments are read here from the wide-character command line, the way the Microsoft C
// runtime reads them, and then expanded as a POSIX shell would have expanded them:
//   - an argument `@name`, where `name` is a file, stands for the names listed in it, one a
//     line (UTF-8, LF or CR LF, blank lines skipped), taken as they are;
//   - an argument with `*` or `?` in its last component, not written in double quotes,
//     stands for the names that match it, sorted, with the folder part as written; one that
//     matches nothing stays as it is.

#include <fcntl.h>    // _O_RDONLY, _O_BINARY
#include <io.h>       // _wopen, _read, _close
#include <windows.h>  // GetCommandLineW, FindFirstFileExW, CompareStringOrdinal

#include <algorithm>
#include <string_view>

#include "command_line.hpp"
#include "wtf8_windows.hpp"

// The C runtime would expand wildcards itself, in the ANSI code page and unsorted, where
// this said so; source_names() does it instead.
extern "C" {
int _dowildcard = 0;
}

namespace docsift {

namespace {

struct argument {
  std::wstring text;
  bool quoted = false;  // some of it stood in double quotes
};

bool is_blank(wchar_t c) {
  return c == L' ' || c == L'\t';
}

// The arguments after the program's own name, by the rules of the C runtime: blanks part
// arguments outside double quotes; 2n backslashes and a quote give n backslashes and a
// quote that opens or closes; 2n+1 backslashes and a quote give n backslashes and a
// quote; "" within quotes gives a quote; other backslashes stand for themselves.
std::vector<argument> split_command_line(std::wstring_view line) {
  std::size_t at = 0;
  // The program's name ends at the first blank, or at its closing quote; it has no escapes.
  if (!line.empty() && line[0] == L'"') {
    at = std::min(line.find(L'"', 1), line.size() - 1) + 1;
  } else {
    while (at < line.size() && !is_blank(line[at]))
      ++at;
  }
  std::vector<argument> arguments;
  for (;;) {
    while (at < line.size() && is_blank(line[at]))
      ++at;
    if (at == line.size()) return arguments;
    argument next;
    bool in_quotes = false;
    while (at < line.size() && (in_quotes || !is_blank(line[at]))) {
      if (line[at] == L'\\') {
        const std::size_t first = at;
        while (at < line.size() && line[at] == L'\\')
          ++at;
        const std::size_t count = at - first;
        if (at < line.size() && line[at] == L'"') {
          next.text.append(count / 2, L'\\');
          if (count % 2 == 1) next.text += line[at++];
        } else {
          next.text.append(count, L'\\');
        }
      } else if (line[at] == L'"') {
        next.quoted = true;
        if (in_quotes && at + 1 < line.size() && line[at + 1] == L'"') {
          next.text += L'"';
          at += 2;
        } else {
          in_quotes = !in_quotes;
          ++at;
        }
      } else {
        next.text += line[at++];
      }
    }
    arguments.push_back(std::move(next));
  }
}

bool is_file(const std::wstring& name) {
  const DWORD attributes = GetFileAttributesW(name.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

// Adds the names that a response file lists to `names`; false where it cannot be read.
bool read_response_file(const std::wstring& name, std::vector<std::string>& names) {
  const int descriptor = _wopen(name.c_str(), _O_RDONLY | _O_BINARY);
  if (descriptor < 0) return false;
  std::string content;  // read whole before any name is taken, so that a failure adds none
  char chunk[4096];
  int count = 0;
  while ((count = _read(descriptor, chunk, sizeof chunk)) > 0)
    content.append(chunk, static_cast<std::size_t>(count));
  _close(descriptor);
  if (count < 0) return false;
  std::string_view rest = content;
  if (rest.starts_with("\xEF\xBB\xBF")) rest.remove_prefix(3);  // a UTF-8 byte-order mark
  while (!rest.empty()) {
    const std::size_t end = std::min(rest.find('\n'), rest.size());
    std::string_view line = rest.substr(0, end);
    rest.remove_prefix(std::min(end + 1, rest.size()));
    if (line.ends_with('\r')) line.remove_suffix(1);
    if (line.find_first_not_of(" \t") != std::string_view::npos) names.emplace_back(line);
  }
  return true;
}

bool same_letter(wchar_t a, wchar_t b) {
  return a == b || CompareStringOrdinal(&a, 1, &b, 1, TRUE) == CSTR_EQUAL;
}

// Whether `name` matches `pattern`, where `*` stands for any run of characters and `?` for
// any one, letters compared without regard to case, as Windows compares names. Each name
// is matched here rather than by the system, which also matches short 8.3 names.
bool matches(std::wstring_view pattern, std::wstring_view name) {
  std::size_t p = 0;
  std::size_t n = 0;
  std::size_t star = std::wstring_view::npos;  // the last `*`, and where it last resumed
  std::size_t resume = 0;
  while (n < name.size()) {
    if (p < pattern.size() && pattern[p] == L'*') {
      star = p++;
      resume = n;
    } else if (p < pattern.size() && pattern[p] == L'?') {
      // One character, whether one UTF-16 unit or a surrogate pair.
      const bool pair = name[n] >= 0xD800 && name[n] <= 0xDBFF && n + 1 < name.size();
      n += pair ? 2 : 1;
      ++p;
    } else if (p < pattern.size() && same_letter(pattern[p], name[n])) {
      ++p;
      ++n;
    } else if (star != std::wstring_view::npos) {
      p = star + 1;
      n = ++resume;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == L'*')
    ++p;
  return p == pattern.size();
}

// Where the last component of a path begins: behind its last `\`, `/` or drive colon.
std::size_t last_component(std::wstring_view text) {
  return text.find_last_of(L"\\/:") + 1;  // 0 where there is none
}

// The names that match `text`'s last component, its folder part kept as written, sorted
// by their bytes; none where nothing matches. As a POSIX shell does, `.` and `..` never
// match, and names that begin with a dot only where the pattern does too.
std::vector<std::string> expand_wildcards(const std::wstring& text) {
  const std::size_t component = last_component(text);
  const std::wstring folder = text.substr(0, component);
  const std::wstring pattern = text.substr(component);
  std::vector<std::string> found;
  WIN32_FIND_DATAW entry;
  const HANDLE search = FindFirstFileExW((folder + L"*").c_str(), FindExInfoBasic, &entry,
                                         FindExSearchNameMatch, nullptr, 0);
  if (search == INVALID_HANDLE_VALUE) return found;
  do {
    const std::wstring_view name = entry.cFileName;
    if (name == L"." || name == L".." || (name.starts_with(L'.') && !pattern.starts_with(L'.'))) {
      continue;
    }
    if (matches(pattern, name)) found.push_back(wtf8_from_wide(folder + entry.cFileName));
  } while (FindNextFileW(search, &entry));
  FindClose(search);
  std::sort(found.begin(), found.end());
  return found;
}

bool has_wildcard(const std::wstring& text) {
  return text.find_first_of(L"*?", last_component(text)) != std::wstring::npos;
}

}  // namespace

std::vector<std::string> source_names(int /*argc*/, char* /*argv*/[]) {
  std::vector<std::string> names;
  for (const argument& each : split_command_line(GetCommandLineW())) {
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
