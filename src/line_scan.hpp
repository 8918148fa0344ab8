#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace docsift {

// The most bytes one line piece holds; a longer line is cut into several pieces.
inline constexpr std::size_t max_piece = 255;

// The most bytes of a marker that line_scan::index_text matches; the rest is compared later.
inline constexpr std::size_t max_indexed_prefix = 3;

// The one pass over a block of text that the text reader is built on. The portable version
// in line_scan.cpp states what it computes in plain loops; the others, on 64-bit words
// (line_scan_swar.cpp) and on vectors, compute exactly the same and are held against it by
// the tests.
struct line_scan {
  const char* name;

  // Indexes [text, text + size), where a piece starts at 0. For each i < size it sets bit
  // i % 64 of newline_bits[i / 64] where text[i] is a newline, and bit i % 64 of
  // start_bits[i / 64] where a piece starts at i and the `prefix_size` bytes of `prefix` (at
  // most max_indexed_prefix) begin there, as far as the text goes; start_bits is left alone
  // where prefix_size is 0. Every other bit of the words it writes is cleared. Pieces start
  // after a newline, and max_piece bytes after a piece start that has no newline in reach.
  // Returns whether the text holds a carriage return, a Ctrl-Z or a NUL byte.
  bool (*index_text)(const char* text, std::size_t size, const char* prefix,
                     std::size_t prefix_size, std::uint64_t* newline_bits,
                     std::uint64_t* start_bits);
};

// The fastest version this processor runs.
const line_scan& fastest_line_scan();

// Every version this processor runs, the portable one first.
std::span<const line_scan* const> line_scans();

// The portable version: the plain statement of what every version computes.
extern const line_scan portable_line_scan;

// The portable version on 64-bit words, eight bytes a step.
extern const line_scan swar_line_scan;

// The portable version or the one on words, whichever is faster for a block: the fastest
// where no vector version runs.
extern const line_scan lines_or_words_line_scan;

}  // namespace docsift
