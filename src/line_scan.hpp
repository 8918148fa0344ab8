#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace docsift {

// The one pass over a block of text that the scan is built on. The portable version in
// line_scan.cpp states what it computes in plain loops; the others, on 64-bit words
// (line_scan_swar.cpp) and on vectors, compute exactly the same and are held against it by
// the tests.
struct line_scan {
  const char* name;

  // Indexes [text, text + size). For each i < size it sets bit i % 64 of newline_bits[i / 64]
  // where text[i] is a newline, and of mark_bits[i / 64] where the three bytes of `mark`
  // stand at i, i + 1 and i + 2, all within the text; every other bit of the words it
  // writes is cleared. Returns whether the text holds a carriage return, a Ctrl-Z or a NUL.
  bool (*index_text)(const char* text, std::size_t size, const char* mark,
                     std::uint64_t* newline_bits, std::uint64_t* mark_bits);
};

// The fastest version this processor runs.
const line_scan& fastest_line_scan();

// Every version this processor runs, the portable one first.
std::span<const line_scan* const> line_scans();

// The portable version: the plain statement of what every version computes.
extern const line_scan portable_line_scan;

// The portable version on 64-bit words, eight bytes a step: the fastest where no vector
// version runs.
extern const line_scan swar_line_scan;

}  // namespace docsift
