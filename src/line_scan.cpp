/*
 * Walks a block line by line, setting a bit for each newline and each piece start that matches the
 * prefix, then searches the whole block again for CR, Ctrl-Z and NUL.
 */
#include "line_scan.hpp"

#include <algorithm>
#include <cstring>

namespace docsift {

namespace {

void set_bit(std::uint64_t* bits, std::size_t at) {
  bits[at / 64] |= std::uint64_t{1} << (at % 64);
}

// Line by line, with memchr; within a line, a piece every max_piece bytes.
bool index_text(const char* text, std::size_t size, const char* prefix, std::size_t prefix_size,
                std::uint64_t* newline_bits, std::uint64_t* start_bits) {
  // Rounds up: 65 bytes take two words, cleared here because the loop below only sets bits.
  const std::size_t words = (size + 63) / 64;
  std::fill(newline_bits, newline_bits + words, 0);
  if (prefix_size > 0) std::fill(start_bits, start_bits + words, 0);
  for (std::size_t line = 0; line < size;) {
    const void* newline = std::memchr(text + line, '\n', size - line);
    // The newline belongs to its line: at offset 255 of a line it makes 256 bytes, so a second
    // piece starts on the newline itself.
    const std::size_t line_end =
        newline == nullptr ? size
                           : static_cast<std::size_t>(static_cast<const char*>(newline) - text) + 1;
    for (std::size_t piece = line; prefix_size > 0 && piece < line_end; piece += max_piece) {
      // A prefix cut short by the end of the text still matches.
      if (std::memcmp(text + piece, prefix, std::min(prefix_size, size - piece)) == 0) {
        set_bit(start_bits, piece);
      }
    }
    if (newline != nullptr) set_bit(newline_bits, line_end - 1);
    line = line_end;
  }
  return std::memchr(text, '\r', size) != nullptr || std::memchr(text, '\x1a', size) != nullptr ||
         std::memchr(text, '\0', size) != nullptr;
}

}  // namespace

const line_scan portable_line_scan = {"portable", index_text};

}  // namespace docsift
