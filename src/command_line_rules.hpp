#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace docsift {

// The rules by which docsift reads a Windows command line (command_line_windows.cpp), as
// plain functions of text, so that they are tested on every system. Text is UTF-16, one
// unit a wchar_t, as Windows gives it.

// One argument of a command line.
struct command_line_argument {
  std::wstring text;
  bool quoted = false;  // some of it stood in double quotes
};

// The arguments after the program's own name, by the rules of the Microsoft C runtime:
// blanks part arguments outside double quotes; 2n backslashes and a quote give n backslashes
// and a quote that opens or closes; 2n+1 backslashes and a quote give n backslashes and a
// quote; "" within quotes gives a quote; other backslashes stand for themselves.
std::vector<command_line_argument> split_command_line(std::wstring_view line);

// The names a response file lists, one a line: UTF-8 after an optional byte-order mark, LF
// or CR LF, lines of blanks skipped, each name taken as it is.
std::vector<std::string> response_file_names(std::string_view content);

// Whether two UTF-16 units are the same letter, case aside, as the system compares names.
using same_letter_test = bool (*)(wchar_t, wchar_t);

// Whether `name` matches `pattern`, where `*` stands for any run of characters and `?` for
// any one, a surrogate pair included; other characters compared by `same_letter`.
bool wildcard_matches(std::wstring_view pattern, std::wstring_view name,
                      same_letter_test same_letter);

// Where the last component of a path begins, behind its last `\`, `/` or drive colon: 0
// where it has no folder part.
std::size_t last_component(std::wstring_view path);

// Whether the last component of `text` holds `*` or `?`: only there are wildcards expanded.
bool has_wildcard(std::wstring_view text);

// Of the names in the folder that `pattern` names (`entries`, as the system lists them),
// those that its last component matches, as WTF-8 with the folder part as written, sorted by
// their bytes. As a POSIX shell does, `.` and `..` never match, and names that begin with a
// dot only where the pattern does too.
std::vector<std::string> matching_names(std::wstring_view pattern,
                                        const std::vector<std::wstring>& entries,
                                        same_letter_test same_letter);

}  // namespace docsift
