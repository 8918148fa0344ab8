#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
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

// Cuts a response file into the names it lists, one a line, as its bytes arrive, holding no
// more than the line it is in. UTF-8, after an optional byte-order mark; or UTF-16 where the
// file begins with its byte-order mark (either byte order), as the Windows compilers read
// their response files, each name then made WTF-8. LF or CR LF line ends, lines of blanks
// skipped, each name taken as it is.
struct response_file_reader {
  // Takes each name (followed by a NUL, valid for the call); false stops the reading.
  using name_taker = std::function<bool(std::string_view name)>;

  // For a file of `size` bytes, where that is known, so that a list that cannot be decoded
  // is refused before any of its names is taken.
  explicit response_file_reader(name_taker take, std::optional<std::uint64_t> size = {});

  // The file's next bytes: the names of the lines they end are taken. False once the
  // reading has stopped, or the list has been refused (refusal() says why).
  bool read(std::string_view bytes) { return !stopped_ && take_lines(bytes, false); }

  // The end of the file: its last name, where the last line has no newline, is taken.
  // False where the reading stopped or the list is refused.
  bool finish() { return !stopped_ && take_lines({}, true); }

  // Why the list cannot be decoded, once that is known; empty where it can.
  std::string_view refusal() const { return refusal_; }

  // The bytes it holds between reads, which its longest line sets: what a list costs
  // beyond the block it is read in.
  std::size_t held() const { return bytes_.capacity() + name_.capacity(); }

 private:
  bool take_lines(std::string_view more, bool at_end);
  bool take_line(std::string_view line);
  bool refuse(std::string_view why);

  name_taker take_;
  std::optional<std::uint64_t> size_;
  std::size_t unit_ = 0;  // bytes a character unit: 1 for UTF-8, 2 for UTF-16; 0 until told
  bool big_endian_ = false;
  std::string bytes_;  // the line read so far, or at first the bytes that may be a mark
  std::string name_;
  std::string_view refusal_;
  bool stopped_ = false;
};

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
