/*
 * Turns command-line text into arguments, response-file text into names, and a wildcard pattern
 * with a folder's entries into the matching names. The functions work only on what they are passed
 * and make no system calls; the caller supplies the directory listing and the letter comparison.
 * An argument from split_command_line carries its quoted flag, so that the caller can leave quoted
 * wildcards alone. has_wildcard and matching_names both rely on last_component to tell folder from
 * pattern, so they agree on where wildcards count.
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
    // Without a closing quote, find gives npos, the minimum picks the last index, and at becomes
    // line.size(): the whole line is the program's name.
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
    // Starts afresh for each argument. A quote left open runs to the end of the line, and a bare
    // "" still gives an argument, with empty text.
    bool in_quotes = false;
    while (at < line.size() && (in_quotes || !is_blank(line[at]))) {
      if (line[at] == L'\\') {
        const std::size_t first = at;
        while (at < line.size() && line[at] == L'\\')
          ++at;
        const std::size_t count = at - first;
        if (at < line.size() && line[at] == L'"') {
          next.text.append(count / 2, L'\\');
          // Three backslashes and a quote give one backslash and a literal quote. After two, the
          // quote stays unread, and the next turn of the loop takes it as opening or closing.
          if (count % 2 == 1) next.text += line[at++];
        } else {
          next.text.append(count, L'\\');
        }
      } else if (line[at] == L'"') {
        next.quoted = true;
        if (in_quotes && at + 1 < line.size() && line[at + 1] == L'"') {
          next.text += L'"';
          // The quotes stay open here: "a""b c" is the single argument a"b c.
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

std::vector<std::string> response_file_names(std::string_view content) {
  std::vector<std::string> names;
  if (content.starts_with("\xEF\xBB\xBF")) content.remove_prefix(3);
  while (!content.empty()) {
    const std::size_t end = std::min(content.find('\n'), content.size());
    std::string_view line = content.substr(0, end);
    // A last line without a newline has end equal to the size, and end + 1 would then remove more
    // than there is.
    content.remove_prefix(std::min(end + 1, content.size()));
    if (line.ends_with('\r')) line.remove_suffix(1);
    if (line.find_first_not_of(" \t") != std::string_view::npos) names.emplace_back(line);
  }
  return names;
}

// Matches greedily with a single point of return. On a mismatch the last star takes one more unit
// and matching resumes behind it: for *ab and aab, the first try fails at the second a, and the
// next starts there and succeeds. Earlier stars need no second try, since whatever they could give
// up the last star can absorb.
bool wildcard_matches(std::wstring_view pattern, std::wstring_view name,
                      same_letter_test same_letter) {
  std::size_t p = 0;
  std::size_t n = 0;
  std::size_t star = std::wstring_view::npos;  // the last `*`, and where it last resumed
  std::size_t resume = 0;
  while (n < name.size()) {
    if (p < pattern.size() && pattern[p] == L'*') {
      // The star first stands for nothing; it grows only when what follows fails to match.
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
  // The name is used up, so only stars, which can match nothing, may remain in the pattern.
  while (p < pattern.size() && pattern[p] == L'*')
    ++p;
  return p == pattern.size();
}

std::size_t last_component(std::wstring_view path) {
  return path.find_last_of(L"\\/:") + 1;  // npos + 1 is 0
}

bool has_wildcard(std::wstring_view text) {
  // Searching from the last component means that a star in a folder's name does not count.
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
  // Sorted after conversion, because UTF-16 units order surrogate pairs differently from the
  // converted bytes.
  std::sort(found.begin(), found.end());
  return found;
}

}  // namespace docsift
