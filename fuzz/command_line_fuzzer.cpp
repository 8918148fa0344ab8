// The rules by which docsift reads a Windows command line, on the fuzzer's input, each held
// to what must hold of it whatever the input:
//   - a response file gives the same names, and the same refusal, whatever pieces its bytes
//     arrive in, and every name is one whole line of it, neither blank nor holding a newline;
//   - a command line splits into arguments none of which holds a blank outside quotes;
//   - a wildcard matches a name exactly where a plain backtracking reading of `*` and `?`
//     says it does.
//
// Input: one byte for the size of the pieces, then the bytes, read as a response file, as
// UTF-16 (two bytes a unit) for a command line, and cut at its first 0x00 unit into a
// pattern and a name.

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "command_line_rules.hpp"

namespace {

using namespace docsift;

void check(bool holds, const char* what) {
  if (!holds) {
    static_cast<void>(std::fprintf(stderr, "does not hold: %s\n", what));
    std::abort();
  }
}

struct listing {
  std::vector<std::string> names;
  std::string refusal;
  bool operator==(const listing&) const = default;
};

listing list(std::string_view bytes, std::size_t piece) {
  listing listed;
  response_file_reader reader([&listed](std::string_view name) {
    check(*(name.data() + name.size()) == '\0', "a name is followed by a NUL");
    listed.names.emplace_back(name);
    return true;
  });
  bool going = true;
  for (std::size_t at = 0; going && at < bytes.size(); at += piece)
    going = reader.read(bytes.substr(at, piece));
  if (going) reader.finish();
  listed.refusal = reader.refusal();
  return listed;
}

bool same_ascii_letter(wchar_t a, wchar_t b) {
  auto upper = [](wchar_t c) { return c >= L'a' && c <= L'z' ? c - L'a' + L'A' : c; };
  return upper(a) == upper(b);
}

bool is_pair(std::wstring_view text) {
  return text.size() >= 2 && text[0] >= 0xD800 && text[0] <= 0xDBFF && text[1] >= 0xDC00 &&
         text[1] <= 0xDFFF;
}

// `*` any run of units, `?` one character (a surrogate pair is one), tried every way; each
// pair of positions is worked out once, so that many stars cost no more than a few.
bool plainly_matches(std::wstring_view pattern, std::wstring_view name) {
  std::vector<signed char> known((pattern.size() + 1) * (name.size() + 1), -1);
  auto matches = [&](auto& self, std::size_t p, std::size_t n) -> bool {
    signed char& answer = known[p * (name.size() + 1) + n];
    if (answer >= 0) return answer != 0;
    bool result = false;
    if (p == pattern.size()) {
      result = n == name.size();
    } else if (pattern[p] == L'*') {
      for (std::size_t skip = n; skip <= name.size() && !result; ++skip)
        result = self(self, p + 1, skip);
    } else if (n < name.size()) {
      result = pattern[p] == L'?'
                   ? self(self, p + 1, n + (is_pair(name.substr(n)) ? 2 : 1))
                   : same_ascii_letter(pattern[p], name[n]) && self(self, p + 1, n + 1);
    }
    answer = result ? 1 : 0;
    return result;
  };
  return matches(matches, 0, 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  const std::size_t piece = 1 + data[0] % 16;
  const std::string_view bytes(reinterpret_cast<const char*>(data) + 1, size - 1);

  const listing whole = list(bytes, bytes.size() + 1);
  check(list(bytes, piece) == whole, "the same names whatever the pieces");
  for (const std::string& name : whole.names) {
    check(name.find('\n') == std::string::npos, "no newline in a name");
    check(name.find_first_not_of(" \t") != std::string::npos, "no blank name");
  }

  std::wstring units;
  for (std::size_t at = 0; at + 1 < bytes.size(); at += 2)
    units += static_cast<wchar_t>(static_cast<unsigned char>(bytes[at]) |
                                  static_cast<unsigned char>(bytes[at + 1]) << 8);
  for (const command_line_argument& argument : split_command_line(units)) {
    check(argument.quoted || argument.text.find_first_of(L" \t") == std::wstring::npos,
          "a blank outside quotes parts arguments");
  }

  const std::size_t cut = std::min(units.find(L'\0'), units.size());
  const std::wstring_view pattern =
      std::wstring_view(units).substr(0, std::min<std::size_t>(cut, 12));
  const std::wstring_view name = std::wstring_view(units).substr(std::min(cut + 1, units.size()));
  if (name.size() <= 24) {
    check(wildcard_matches(pattern, name, same_ascii_letter) == plainly_matches(pattern, name),
          "a wildcard matches where the plain reading says");
  }
  return 0;
}
