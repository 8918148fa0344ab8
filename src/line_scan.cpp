/*
 * Builds the newline and mark bitmaps, one bit a byte of text, by running the same memchr search
 * once for each, then looks for the special bytes in passes of their own.
 */
#include "line_scan.hpp"

#include <algorithm>
#include <cstring>

namespace docsift {

namespace {

void set_bit(std::uint64_t* bits, std::size_t at) {
  bits[at / 64] |= std::uint64_t{1} << (at % 64);
}

// Where the `count` bytes of `bytes` stand in the text, each found by memchr for the first.
void find(const char* text, std::size_t size, const char* bytes, std::size_t count,
          std::uint64_t* bits) {
  // set_bit only ORs bits in, so old contents must go first; the word count rounds up, so 65 bytes
  // clear two words.
  std::fill(bits, bits + (size + 63) / 64, 0);
  const char* const end = text + size;
  for (const char* at = text; (at = static_cast<const char*>(
                                   std::memchr(at, bytes[0], static_cast<std::size_t>(end - at))));
       ++at) {
    // The length test comes first, so that memcmp never reads past the end. Stepping one byte
    // after a match finds overlapping ones too: "aaa" in "aaaa" sets bits 0 and 1.
    if (end - at >= static_cast<std::ptrdiff_t>(count) && std::memcmp(at, bytes, count) == 0) {
      set_bit(bits, static_cast<std::size_t>(at - text));
    }
  }
}

bool index_text(const char* text, std::size_t size, const char* mark, std::uint64_t* newline_bits,
                std::uint64_t* mark_bits) {
  find(text, size, "\n", 1, newline_bits);
  find(text, size, mark, 3, mark_bits);
  return std::memchr(text, '\r', size) != nullptr || std::memchr(text, '\x1a', size) != nullptr ||
         std::memchr(text, '\0', size) != nullptr;
}

}  // namespace

const line_scan portable_line_scan = {"portable", index_text};

}  // namespace docsift
