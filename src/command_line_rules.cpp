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
    command_line_argument next;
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

response_file_reader::response_file_reader(name_taker take, std::optional<std::uint64_t> size)
    : take_(std::move(take)), size_(size) {}

bool response_file_reader::read(std::string_view bytes) {
  if (stopped_) return false;
  if (encoding_ == encoding::unknown) {
    start_.append(bytes);
    if (!decide_encoding(false)) return !stopped_;
    const std::string start = std::move(start_);
    return encoding_ == encoding::utf8 ? read_utf8(start) : read_utf16(start);
  }
  return encoding_ == encoding::utf8 ? read_utf8(bytes) : read_utf16(bytes);
}

bool response_file_reader::finish() {
  if (encoding_ == encoding::unknown) {
    if (!decide_encoding(true)) return false;
    const std::string start = std::move(start_);
    if (!(encoding_ == encoding::utf8 ? read_utf8(start) : read_utf16(start))) return false;
  }
  if (stopped_) return false;
  if (odd_byte_) {
    refusal_ = "UTF-16 with an odd number of bytes";
    return false;
  }
  if (encoding_ != encoding::utf8) {
    line_ = wtf8_from_wide(wide_line_);
    wide_line_.clear();
  }
  return take_line(line_);
}

// The byte-order mark, once enough bytes have come to tell it: two of UTF-16's, three of
// UTF-8's. False while that is not yet known, or where the list is refused.
bool response_file_reader::decide_encoding(bool at_end) {
  const std::string_view start = start_;
  const auto may_become = [start](std::string_view mark) {
    return start.size() < mark.size() && mark.starts_with(start);
  };
  if (!at_end && (may_become("\xEF\xBB\xBF") || may_become("\xFF\xFE") || may_become("\xFE\xFF"))) {
    return false;
  }
  if (start.starts_with("\xFF\xFE") || start.starts_with("\xFE\xFF")) {
    encoding_ = start[0] == '\xFF' ? encoding::utf16_little : encoding::utf16_big;
    start_.erase(0, 2);
    if (size_ && *size_ % 2 != 0) {
      refusal_ = "UTF-16 with an odd number of bytes";
      stopped_ = true;
      return false;
    }
    return true;
  }
  if (start.starts_with("\xEF\xBB\xBF")) start_.erase(0, 3);
  encoding_ = encoding::utf8;
  return true;
}

bool response_file_reader::read_utf8(std::string_view bytes) {
  while (!bytes.empty()) {
    const std::size_t end = bytes.find('\n');
    if (end == std::string_view::npos) {
      line_.append(bytes);
      return true;
    }
    line_.append(bytes.substr(0, end));
    bytes.remove_prefix(end + 1);
    if (!take_line(line_)) return false;
  }
  return true;
}

bool response_file_reader::read_utf16(std::string_view bytes) {
  for (const char byte : bytes) {
    if (!odd_byte_) {
      odd_byte_ = static_cast<unsigned char>(byte);
      continue;
    }
    const auto second = static_cast<unsigned char>(byte);
    const auto unit = static_cast<wchar_t>(
        encoding_ == encoding::utf16_little ? second << 8 | *odd_byte_ : *odd_byte_ << 8 | second);
    odd_byte_.reset();
    if (unit != L'\n') {
      wide_line_ += unit;
      continue;
    }
    line_ = wtf8_from_wide(wide_line_);
    wide_line_.clear();
    if (!take_line(line_)) return false;
  }
  return true;
}

// Takes the name on `line`, which it empties, unless the line is blank.
bool response_file_reader::take_line(std::string& line) {
  if (line.ends_with('\r')) line.pop_back();
  const bool blank = line.find_first_not_of(" \t") == std::string::npos;
  stopped_ = !blank && !take_(line);
  line.clear();
  return !stopped_;
}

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
    if (name == L"." || name == L".." || (name.starts_with(L'.') && !last.starts_with(L'.'))) {
      continue;
    }
    if (wildcard_matches(last, name, same_letter)) {
      found.push_back(wtf8_from_wide(std::wstring(folder) + name));
    }
  }
  std::sort(found.begin(), found.end());
  return found;
}

}  // namespace docsift
