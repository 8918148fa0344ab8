// How docsift reads a Windows command line: splitting, response files, wildcards and the
// WTF-8 form of names, as text. The Windows tests under Wine check the system calls around
// them.

#include "command_line_rules.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "wtf8.hpp"

namespace {

using docsift::wtf8_from_wide;

// ASCII letters alike whatever their case; how the system compares other letters is for
// the tests under Wine.
bool same_ascii_letter(wchar_t a, wchar_t b) {
  auto upper = [](wchar_t c) { return c >= L'a' && c <= L'z' ? c - L'a' + L'A' : c; };
  return upper(a) == upper(b);
}

// An argument as UTF-8, marked where some of it stood in quotes.
std::string shown(const docsift::command_line_argument& argument) {
  return wtf8_from_wide(argument.text) + (argument.quoted ? " [quoted]" : "");
}

TEST(CommandLineRules, SplitsAsTheCRuntimeDoes) {
  struct split_case {
    const wchar_t* line;
    std::vector<std::string> arguments;
  };
  const split_case cases[] = {
      {LR"(docsift a\"b a.c)", {R"(a"b)", "a.c"}},
      {LR"(docsift a\\"b c" d)", {R"(a\b c [quoted])", "d"}},
      {LR"(docsift a\\\"b)", {R"(a\"b)"}},
      {LR"(docsift a\\b c\)", {R"(a\\b)", R"(c\)"}},
      {LR"(docsift "" a.c)", {" [quoted]", "a.c"}},
      {LR"(docsift "a""b" c)", {R"(a"b [quoted])", "c"}},
      {LR"(docsift "a b"c d)", {"a bc [quoted]", "d"}},
      {LR"("C:\Program Files\docsift.exe" a)", {"a"}},
      {L"docsift\ta \t b  ", {"a", "b"}},
      {LR"(docsift "open)", {"open [quoted]"}},
      {L"docsift", {}},
  };
  for (const split_case& c : cases) {
    SCOPED_TRACE(wtf8_from_wide(c.line));
    std::vector<std::string> arguments;
    for (const docsift::command_line_argument& argument : docsift::split_command_line(c.line))
      arguments.push_back(shown(argument));
    EXPECT_EQ(arguments, c.arguments);
  }
}

// The names a response file lists, and why it was refused, read `chunk` bytes at a time,
// its size told to the reader or not.
struct listed_names {
  std::vector<std::string> names;
  std::string refusal;
};
listed_names read_list(std::string_view content, std::size_t chunk, bool size_known) {
  listed_names listed;
  docsift::response_file_reader reader(
      [&listed](std::string_view name) {
        EXPECT_EQ(*(name.data() + name.size()), '\0') << "a name is followed by a NUL";
        listed.names.emplace_back(name);
        return true;
      },
      size_known ? std::optional<std::uint64_t>(content.size()) : std::nullopt);
  bool going = true;
  for (std::size_t at = 0; going && at < content.size(); at += chunk)
    going = reader.read(content.substr(at, chunk));
  if (going) going = reader.finish();
  listed.refusal = reader.refusal();
  EXPECT_EQ(going, listed.refusal.empty());
  return listed;
}

// Text as UTF-16 bytes, little-endian or big-endian, behind its byte-order mark.
std::string utf16(std::u16string_view text, bool little) {
  std::string bytes = little ? "\xFF\xFE" : "\xFE\xFF";
  for (const char16_t unit : text) {
    const auto low = static_cast<char>(unit & 0xFF);
    const auto high = static_cast<char>(unit >> 8);
    bytes += little ? low : high;
    bytes += little ? high : low;
  }
  return bytes;
}

TEST(CommandLineRules, ReadsResponseFiles) {
  struct response_case {
    std::string content;
    std::vector<std::string> names;
    std::string refusal;
  };
  const std::string odd = "UTF-16 with an odd number of bytes";
  const response_case cases[] = {
      {"a.c\nb.c\n", {"a.c", "b.c"}, ""},
      {"\xEF\xBB\xBF"
       "b.c\r\n\r\n  \r\na.c\r\n",
       {"b.c", "a.c"},
       ""},
      {"with spaces.c\n\xE6\x97\xA5.c\n*.c", {"with spaces.c", "\xE6\x97\xA5.c", "*.c"}, ""},
      {"\ta.c \n", {"\ta.c "}, ""},
      {"\n\n", {}, ""},
      {"", {}, ""},
      {"\xEF\xBB", {"\xEF\xBB"}, ""},  // the start of a byte-order mark, and no more: a name
      {"\xFF", {"\xFF"}, ""},
      {"\t\t\n \t \r\na.c\n", {"a.c"}, ""},  // lines of tabs are blank too
      // Read as bytes: a Ctrl-Z is part of a name, not the end of the file; a NUL too, which
      // the name then holds, so that it does not open cut short.
      {"a.c\n\x1a\nb.c\n", {"a.c", "\x1a", "b.c"}, ""},
      {std::string("secret\0.c\n", 10), {std::string("secret\0.c", 9)}, ""},
      // UTF-16, as PowerShell 5.1 writes a file, and in the other byte order.
      {utf16(u"b.c\r\n\r\n  \r\na.c\r\n", true), {"b.c", "a.c"}, ""},
      {utf16(u"b.c\na.c", false), {"b.c", "a.c"}, ""},
      // 日.c, 😀 and an unpaired surrogate, kept as it is.
      {utf16(u"\x65E5.c\n\xD83D\xDE00\n\xD83D\n", true),
       {"\xE6\x97\xA5.c", "\xF0\x9F\x98\x80", "\xED\xA0\xBD"},
       ""},
      {utf16(std::u16string_view(u"a\0.c\n", 5), true), {std::string("a\0.c", 4)}, ""},
      {utf16(u"a.c\n", true) + "b", {}, odd},
      {"\xFF\xFE", {}, ""},
  };
  for (const response_case& c : cases) {
    for (const std::size_t chunk :
         {std::size_t{1}, std::size_t{2}, std::size_t{3}, c.content.size() + 1}) {
      for (const bool size_known : {true, false}) {
        SCOPED_TRACE(c.content + " in chunks of " + std::to_string(chunk) +
                     (size_known ? ", its size known" : ""));
        const listed_names listed = read_list(c.content, chunk, size_known);
        EXPECT_EQ(listed.refusal, c.refusal);
        // A list refused for its size gives no name; found at its end, its last alone.
        if (c.refusal.empty() || size_known) {
          EXPECT_EQ(listed.names, c.names);
        }
      }
    }
  }
}

// A list is held a line at a time: its cost is its longest line, whatever its length.
TEST(CommandLineRules, ResponseFileHeldALineAtATime) {
  std::size_t names = 0;
  std::size_t longest = 0;
  docsift::response_file_reader reader([&](std::string_view name) {
    ++names;
    longest = std::max(longest, name.size());
    return true;
  });
  std::string lines;  // 64 KiB of one-letter names
  for (int i = 0; i < 1 << 15; ++i)
    lines += "a\n";
  for (int i = 0; i < 256; ++i)
    ASSERT_TRUE(reader.read(lines));  // 16 MiB in all
  ASSERT_TRUE(reader.finish());
  EXPECT_EQ(names, std::size_t{1} << 23);
  EXPECT_EQ(longest, 1U);
  EXPECT_LE(reader.held(), 64U) << "bytes held for a list whose lines are all one letter";
}

// Taking a name can stop the reading, as a failed read of a source stops the run.
TEST(CommandLineRules, ResponseFileStopsWhenTold) {
  std::vector<std::string> taken;
  docsift::response_file_reader reader([&](std::string_view name) {
    taken.emplace_back(name);
    return taken.size() < 2;
  });
  EXPECT_FALSE(reader.read("a.c\nb.c\nc.c\n"));
  EXPECT_FALSE(reader.read("d.c\n"));
  EXPECT_FALSE(reader.finish());
  EXPECT_EQ(taken, (std::vector<std::string>{"a.c", "b.c"}));
  EXPECT_EQ(reader.refusal(), "");
}

TEST(CommandLineRules, MatchesWildcards) {
  struct match_case {
    const wchar_t* pattern;
    const wchar_t* name;
    bool matches;
  };
  const match_case cases[] = {
      {L"*.c", L"a.c", true},
      {L"*.c", L"a.h", false},
      {L"*.C", L"a.c", true},
      {L"?.c", L"\xD83D\xDE00.c", true},  // one character outside the BMP: a surrogate pair
      {L"??.c", L"\xD83D\xDE00.c", false},
      {L"?.c", L"ab.c", false},
      {L"?", L"\xD83D", true},  // an unpaired surrogate is one character too
      {L"?b",
       L"\xDE00"
       L"b",
       true},  // a lone low surrogate, then a letter: two characters
      {L"?",
       L"\xDE00"
       L"b",
       false},
      {L"?b",
       L"\xD83D"
       L"b",
       true},  // a lone high surrogate, then a letter
      {L"a.c*", L"a.c", true},
      {L"a.c**", L"a.c", true},
      {L"a.c*x", L"a.c", false},
      {L"a*b*c", L"aXbYc", true},
      {L"a*b*c", L"aXbYcZ", false},
      {L"*a", L"aaa", true},
  };
  for (const match_case& c : cases) {
    SCOPED_TRACE(wtf8_from_wide(c.pattern) + " against " + wtf8_from_wide(c.name));
    EXPECT_EQ(docsift::wildcard_matches(c.pattern, c.name, same_ascii_letter), c.matches);
  }
  EXPECT_TRUE(docsift::has_wildcard(L"src\\*.c"));
  EXPECT_FALSE(docsift::has_wildcard(L"a*\\b.c"));
  EXPECT_FALSE(docsift::has_wildcard(L"a?/b.c"));
}

// Sorted by their bytes as UTF-8: ｆ (EF BD 86) before 😀 (F0 9F 98 80).
TEST(CommandLineRules, ListsMatchingNamesSorted) {
  const std::vector<std::wstring> entries = {
      L".", L"..", L".hidden.c", L"b.c", L"a.c", L"\xFF46.c", L"\xD83D\xDE00.c", L"A.h", L"B.C"};
  struct names_case {
    const wchar_t* pattern;
    std::vector<std::string> names;
  };
  const names_case cases[] = {
      {L"src\\*.c",
       {"src\\B.C", "src\\a.c", "src\\b.c", "src\\\xEF\xBD\x86.c", "src\\\xF0\x9F\x98\x80.c"}},
      {L".*", {".hidden.c"}},
      // Only the pattern's last part says whether dot files match.
      {L".\\*.c", {".\\B.C", ".\\a.c", ".\\b.c", ".\\\xEF\xBD\x86.c", ".\\\xF0\x9F\x98\x80.c"}},
      {L"sub\\.*.c", {"sub\\.hidden.c"}},
      {L"..\\.*", {"..\\.hidden.c"}},
      {L"C:?.h", {"C:A.h"}},
      {L"*.txt", {}},
  };
  for (const names_case& c : cases) {
    SCOPED_TRACE(wtf8_from_wide(c.pattern));
    EXPECT_EQ(docsift::matching_names(c.pattern, entries, same_ascii_letter), c.names);
  }
}

TEST(CommandLineRules, KeepsNamesAsWtf8) {
  struct wtf8_case {
    std::wstring wide;
    std::string wtf8;
  };
  const wtf8_case cases[] = {
      {L"a.c", "a.c"},
      {L"\xE9", "\xC3\xA9"},
      {L"\xFF46", "\xEF\xBD\x86"},
      {L"\xD83D\xDE00", "\xF0\x9F\x98\x80"},
      {L"\xD83D", "\xED\xA0\xBD"},                    // unpaired, kept as it is
      {L"\xDE00\xD83D", "\xED\xB8\x80\xED\xA0\xBD"},  // the wrong way round: no pair
      // Each edge between encodings, and of the surrogates.
      {L"\x7F", "\x7F"},
      {L"\x80", "\xC2\x80"},
      {L"\x7FF", "\xDF\xBF"},
      {L"\x800", "\xE0\xA0\x80"},
      {L"\xD7FF", "\xED\x9F\xBF"},
      {L"\xD800", "\xED\xA0\x80"},
      {L"\xDBFF", "\xED\xAF\xBF"},
      {L"\xDC00", "\xED\xB0\x80"},
      {L"\xDFFF", "\xED\xBF\xBF"},
      {L"\xE000", "\xEE\x80\x80"},
      {L"\xFFFF", "\xEF\xBF\xBF"},
      {L"\xD800\xDC00", "\xF0\x90\x80\x80"},  // U+10000
      {L"\xDBFF\xDFFF", "\xF4\x8F\xBF\xBF"},  // U+10FFFF
      {L"a\x800"
       L"b",
       "a\xE0\xA0\x80"
       "b"},
  };
  for (const wtf8_case& c : cases) {
    SCOPED_TRACE(c.wtf8);
    EXPECT_EQ(wtf8_from_wide(c.wide), c.wtf8);
    EXPECT_EQ(docsift::wide_from_wtf8(c.wtf8), c.wide);
  }
  // Bytes that encode nothing each become U+FFFD: bytes that begin no sequence (C0, C1,
  // F5 to FF), continuation bytes alone, and sequences cut short.
  EXPECT_EQ(docsift::wide_from_wtf8("\xFF\xC0\x80"), L"\xFFFD\xFFFD\xFFFD");
  for (int lead = 0xF5; lead <= 0xFF; ++lead) {
    SCOPED_TRACE(lead);
    EXPECT_EQ(docsift::wide_from_wtf8(std::string(1, static_cast<char>(lead)) + "\x80\x80"),
              L"\xFFFD\xFFFD\xFFFD");
  }
  EXPECT_EQ(docsift::wide_from_wtf8("\xC1\xBF"), L"\xFFFD\xFFFD");
  EXPECT_EQ(docsift::wide_from_wtf8("\xE0\xA0"), L"\xFFFD\xFFFD");
}

// A long text is converted for a console a piece at a time, each of whole characters, so
// that the pieces give what the whole does.
TEST(CommandLineRules, ConvertsWtf8APieceAtATime) {
  const std::string text = "a\xC3\xA9\xE6\x97\xA5\xF0\x9F\x98\x80\xED\xA0\xBD\x80\x80\x80\x80\xFFz";
  for (std::size_t room = 2; room <= text.size() + 1; ++room) {
    SCOPED_TRACE(room);
    std::wstring pieces;
    for (std::size_t at = 0; at < text.size();) {
      std::vector<wchar_t> wide(room);
      const docsift::wide_piece piece =
          docsift::wide_from_wtf8(std::string_view(text).substr(at), wide.data(), room);
      ASSERT_GT(piece.taken, 0U);
      ASSERT_LE(piece.written, room);
      pieces.append(wide.data(), piece.written);
      at += piece.taken;
    }
    EXPECT_EQ(pieces, docsift::wide_from_wtf8(text));
  }
}

}  // namespace
