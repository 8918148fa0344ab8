/*
 * Splits a Windows command line into arguments, reads names out of a response file's bytes, and
 * matches wildcard patterns against folder entries. The reader keeps state between calls: the
 * encoding found at the start, the unfinished line and whether it has stopped, so its bytes must
 * come in order. The other functions work on their parameters alone, and matching_names() combines
 * the matching with the split of a path into folder and last component. Names leave as narrow
 * strings, converted by wtf8_from_wide() where they were wide.
 */
#include "command_line_rules.hpp"

#include <algorithm>

#include "wtf8.hpp"

namespace docsift {

namespace {

bool is_blank(wchar_t c) {
  return c == L' ' || c == L'\t';
}

}  // namespace

std::vector<command_line_argument> split_command_line(std::wstring_view line) {
  std::size_t at = 0;
  // The program's name ends at the first blank, or at its closing quote; it has no escapes.
  if (!line.empty() && line[0] == L'"') {
    // Without a closing quote, find() gives npos, the minimum is size - 1, and the name takes the
    // whole line.
    at = std::min(line.find(L'"', 1), line.size() - 1) + 1;
  } else {
    while (at < line.size() && !is_blank(line[at]))
      ++at;
  }
  std::vector<command_line_argument> arguments;
  for (;;) {
    while (at < line.size() && is_blank(line[at]))
      ++at;
    if (at == line.size()) return arguments;
    // Starts at a non-blank, so a bare "" still yields an argument, empty but marked quoted.
    command_line_argument next;
    bool in_quotes = false;
    while (at < line.size() && (in_quotes || !is_blank(line[at]))) {
      if (line[at] == L'\\') {
        const std::size_t first = at;
        while (at < line.size() && line[at] == L'\\')
          ++at;
        const std::size_t count = at - first;
        // Backslashes are special only before a quote: three and a quote give one backslash and a
        // literal quote, while two and a quote give one backslash and leave the quote to open or
        // close quoting on the next turn.
        if (at < line.size() && line[at] == L'"') {
          next.text.append(count / 2, L'\\');
          if (count % 2 == 1) next.text += line[at++];
        } else {
          next.text.append(count, L'\\');
        }
      } else if (line[at] == L'"') {
        next.quoted = true;
        // Inside quotes a doubled quote stands for one and quoting goes on: "a""b" gives a"b.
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

response_file_reader::response_file_reader(name_taker take, std::optional<std::uint64_t> size)
    : take_(std::move(take)), size_(size) {}

// Takes the name of each line that the bytes end, and at the end the last. The first bytes
// say the encoding, once they are enough to tell: a byte-order mark of UTF-16, taken off,
// one of UTF-8, taken off, or none. Only a line that goes on past the bytes is kept.
bool response_file_reader::take_lines(std::string_view more, bool at_end) {
  // A unit_ of 0 means the encoding is still unknown. Until it is settled, bytes_ holds the first
  // bytes, at most two between calls, so 3 - bytes_.size() cannot wrap.
  if (unit_ == 0) {
    const std::size_t taken = std::min(more.size(), 3 - bytes_.size());
    bytes_.append(more.substr(0, taken));
    more.remove_prefix(taken);
    const std::string_view start = bytes_;
    const auto may_become = [start](std::string_view mark) {
      return start.size() < mark.size() && mark.starts_with(start);
    };
    if (!at_end &&
        (may_become("\xEF\xBB\xBF") || may_become("\xFF\xFE") || may_become("\xFE\xFF"))) {
      return true;
    }
    const bool utf16 = start.starts_with("\xFF\xFE") || start.starts_with("\xFE\xFF");
    big_endian_ = start.starts_with("\xFE");
    unit_ = utf16 ? 2 : 1;
    // With the size known beforehand, an odd count is refused before any name is handed on.
    if (utf16 && size_ && *size_ % 2 != 0) return refuse("UTF-16 with an odd number of bytes");
    // A copy, since bytes_ is cleared to hold unfinished lines from here on. In UTF-16 it can be a
    // single byte, half a unit, which the next call completes.
    const std::string first = bytes_.substr(utf16 ? 2 : start.starts_with("\xEF\xBB\xBF") ? 3 : 0);
    bytes_.clear();
    return take_lines(first, false) && take_lines(more, at_end);
  }
  if (bytes_.size() % unit_ != 0 && !more.empty()) {
    bytes_ += more[0];  // the second half of a UTF-16 unit
    more.remove_prefix(1);
    // The completed unit may itself be a newline, which the loop below would miss, as it looks
    // only at `more`.
    if (bytes_.ends_with(big_endian_ ? std::string_view("\0\n", 2) : std::string_view("\n\0", 2))) {
      bytes_.resize(bytes_.size() - 2);
      if (!take_line(bytes_)) return false;
      bytes_.clear();
    }
  }
  std::size_t line = 0;
  std::size_t at = 0;
  for (; at + unit_ <= more.size(); at += unit_) {
    const bool newline = unit_ == 1 ? more[at] == '\n'
                                    : more[at + (big_endian_ ? 1 : 0)] == '\n' &&
                                          more[at + (big_endian_ ? 0 : 1)] == '\0';
    if (!newline) continue;
    std::string_view text = more.substr(line, at - line);
    // A line wholly inside `more` is passed on without going through bytes_.
    if (!bytes_.empty()) text = bytes_.append(text);
    if (!take_line(text)) return false;
    bytes_.clear();
    line = at + unit_;
  }
  bytes_.append(more.substr(line));
  if (!at_end) return true;
  if (bytes_.size() % unit_ != 0) return refuse("UTF-16 with an odd number of bytes");
  return take_line(bytes_);
}

// Takes the name on `line`, unless the line is blank.
bool response_file_reader::take_line(std::string_view line) {
  if (unit_ == 1) {
    name_.assign(line);
  } else {
    std::wstring units;
    for (std::size_t at = 0; at + 1 < line.size(); at += 2) {
      const auto first = static_cast<unsigned char>(line[at]);
      const auto second = static_cast<unsigned char>(line[at + 1]);
      units += static_cast<wchar_t>(big_endian_ ? first << 8 | second : second << 8 | first);
    }
    name_ = wtf8_from_wide(units);
  }
  // Done after decoding, so one test serves both encodings; a line of only a carriage return
  // becomes empty and is skipped below.
  if (name_.ends_with('\r')) name_.pop_back();
  if (name_.find_first_not_of(" \t") == std::string::npos) return true;
  stopped_ = !take_(name_);
  return !stopped_;
}

bool response_file_reader::refuse(std::string_view why) {
  refusal_ = why;
  stopped_ = true;
  return false;
}

// Goes back only to the last `*`, as whatever an earlier one could take in, the last can too. With
// `*ab` on `aab`, the star first takes nothing, `b` fails against the second `a`, and the star
// then takes one unit, after which `ab` matches.
bool wildcard_matches(std::wstring_view pattern, std::wstring_view name,
                      same_letter_test same_letter) {
  std::size_t p = 0;
  std::size_t n = 0;
  std::size_t star = std::wstring_view::npos;  // the last `*`, and where it last resumed
  std::size_t resume = 0;
  while (n < name.size()) {
    if (p < pattern.size() && pattern[p] == L'*') {
      star = p++;
      resume = n;
    } else if (p < pattern.size() && pattern[p] == L'?') {
      // A surrogate pair is one character; a surrogate that is not half of one, another.
      const bool pair = name[n] >= 0xD800 && name[n] <= 0xDBFF && n + 1 < name.size() &&
                        name[n + 1] >= 0xDC00 && name[n + 1] <= 0xDFFF;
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

std::size_t last_component(std::wstring_view path) {
  return path.find_last_of(L"\\/:") + 1;  // npos + 1 is 0
}

// Looks only past the last separator: `src\*.c` has a wildcard, `a*\b.c` has none.
bool has_wildcard(std::wstring_view text) {
  return text.find_first_of(L"*?", last_component(text)) != std::wstring_view::npos;
}

std::vector<std::string> matching_names(std::wstring_view pattern,
                                        const std::vector<std::wstring>& entries,
                                        same_letter_test same_letter) {
  const std::size_t component = last_component(pattern);
  const std::wstring_view folder = pattern.substr(0, component);
  const std::wstring_view last = pattern.substr(component);
  std::vector<std::string> found;
  for (const std::wstring& name : entries) {
    // `*` passes over `.git`, which `.*` finds; the entries `.` and `..` are left out whatever the
    // pattern.
    if (name == L"." || name == L".." || (name.starts_with(L'.') && !last.starts_with(L'.'))) {
      continue;
    }
    if (wildcard_matches(last, name, same_letter)) {
      found.push_back(wtf8_from_wide(std::wstring(folder) + name));
    }
  }
  // Sorted after conversion, so the order is that of the bytes and does not depend on that of
  // `entries`.
  std::sort(found.begin(), found.end());
  return found;
}

}  // namespace docsift
