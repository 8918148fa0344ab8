/*
 * Converts between wide strings, taken as UTF-16, and WTF-8 bytes, keeping no state between calls.
 * Towards bytes, surrogate pairs are joined into one code point before encoding; a lone surrogate
 * goes through the three-byte form. Towards wide units, a single bounded loop does all the
 * decoding, and the overload returning a string runs it over a buffer sized for the whole text.
 */
#include "wtf8.hpp"

namespace docsift {

namespace {

bool is_high_surrogate(char32_t unit) {
  return unit >= 0xD800 && unit <= 0xDBFF;
}

bool is_low_surrogate(char32_t unit) {
  return unit >= 0xDC00 && unit <= 0xDFFF;
}

void append_utf8(std::string& out, char32_t code) {
  auto byte = [](char32_t value) { return static_cast<char>(static_cast<unsigned char>(value)); };
  if (code < 0x80) {
    out += byte(code);
  } else if (code < 0x800) {
    out += byte(0xC0 | code >> 6);
    out += byte(0x80 | (code & 0x3F));
  } else if (code < 0x10000) {
    out += byte(0xE0 | code >> 12);
    out += byte(0x80 | (code >> 6 & 0x3F));
    out += byte(0x80 | (code & 0x3F));
  } else {
    out += byte(0xF0 | code >> 18);
    out += byte(0x80 | (code >> 12 & 0x3F));
    out += byte(0x80 | (code >> 6 & 0x3F));
    out += byte(0x80 | (code & 0x3F));
  }
}

}  // namespace

std::string wtf8_from_wide(std::wstring_view wide) {
  std::string out;
  for (std::size_t i = 0; i < wide.size(); ++i) {
    char32_t code = static_cast<char32_t>(wide[i]);
    if (is_high_surrogate(code) && i + 1 < wide.size() &&
        is_low_surrogate(static_cast<char32_t>(wide[i + 1]))) {
      // Each half carries ten bits: D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600.
      code = 0x10000 + ((code - 0xD800) << 10) + (static_cast<char32_t>(wide[i + 1]) - 0xDC00);
      ++i;
    }
    append_utf8(out, code);
  }
  return out;
}

wide_piece wide_from_wtf8(std::string_view text, wchar_t* out, std::size_t room) {
  std::size_t written = 0;
  std::size_t i = 0;
  // A character may need two units, so the loop stops with one unit left even if the next
  // character would fit.
  while (i < text.size() && written + 2 <= room) {
    const auto lead = static_cast<unsigned char>(text[i]);
    const std::size_t length = lead < 0x80                    ? 1
                               : lead >= 0xF0 && lead <= 0xF4 ? 4
                               : lead >= 0xE0 && lead <= 0xEF ? 3
                               : lead >= 0xC2 && lead <= 0xDF ? 2
                                                              : 0;
    char32_t code = length == 1 ? lead : lead & (0x7F >> length);
    // A sequence cut off by the end of `text` is invalid, so a caller feeding pieces must not
    // split a character.
    bool valid = length != 0 && i + length <= text.size();
    for (std::size_t k = 1; valid && k < length; ++k) {
      const auto next = static_cast<unsigned char>(text[i + k]);
      valid = (next & 0xC0) == 0x80;
      code = code << 6 | (next & 0x3F);
    }
    // Overlong forms and values past U+10FFFF are no encoding of anything.
    valid = valid && !(length == 3 && code < 0x800) && !(length == 4 && code < 0x10000) &&
            code <= 0x10FFFF;
    if (!valid) {
      out[written++] = L'\xFFFD';
      // Only one byte is skipped, so E2 41 still yields the 'A' after U+FFFD.
      ++i;
    } else if (code >= 0x10000) {
      out[written++] = static_cast<wchar_t>(0xD800 + ((code - 0x10000) >> 10));
      out[written++] = static_cast<wchar_t>(0xDC00 + ((code - 0x10000) & 0x3FF));
      i += length;
    } else {
      out[written++] = static_cast<wchar_t>(code);
      i += length;
    }
  }
  return {i, written};
}

std::wstring wide_from_wtf8(std::string_view text) {
  // No sequence yields more units than bytes; the extra unit lets the last character pass the
  // loop's two-unit test.
  std::wstring out(text.size() + 1, L'\0');
  out.resize(wide_from_wtf8(text, out.data(), out.size()).written);
  return out;
}

}  // namespace docsift
