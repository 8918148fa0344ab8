#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace docsift {

// Windows names are UTF-16 and may hold unpaired surrogates. The program keeps them as
// WTF-8: UTF-8 where the name is valid UTF-16, with an unpaired surrogate encoded like any
// other code point, so that every name comes back as it was.
std::string wtf8_from_wide(std::wstring_view wide);

// WTF-8 (and so UTF-8) back to UTF-16; a byte that begins no valid sequence becomes U+FFFD.
std::wstring wide_from_wtf8(std::string_view text);

// The same for as much of `text` as fits `room` units (2 or more) at `out`, whole characters
// only, so that a long text can be converted a piece at a time: the bytes taken and the
// units written.
struct wide_piece {
  std::size_t taken, written;
};
wide_piece wide_from_wtf8(std::string_view text, wchar_t* out, std::size_t room);

}  // namespace docsift
