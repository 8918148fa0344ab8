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

// The same into `out`, which has room for text.size() units, as many as the most it needs:
// the count written.
std::size_t wide_from_wtf8(std::string_view text, wchar_t* out);

// The length of the longest start of `text` of at most `most` bytes (4 or more) that cuts no
// character in two, so that a long text can be converted a piece at a time.
std::size_t whole_characters(std::string_view text, std::size_t most);

}  // namespace docsift
