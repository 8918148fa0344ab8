#pragma once

// The vector index of a block, written once over a 64-byte window type: bit i of each mask
// stands for byte i of the window. Included only by the files that instantiate it, each
// built for its own instruction set; so that no code for one set ends up in another, nothing
// here calls a shared inline function of the standard library.

#include <cstdint>
#include <cstring>

#include "line_scan.hpp"

namespace docsift::x86 {

// Window must offer: Window(const char* bytes), which loads 64 bytes; equal(byte), the mask
// of the bytes equal to `byte`; and a type Window::specials_seen, whose add(window) notes
// the CR, Ctrl-Z and NUL bytes of a window, and any() tells whether it has met one. It keeps
// the least of each byte, the byte XOR CR and the byte XOR Ctrl-Z, which is zero exactly for
// those three, so that a window costs a few vector operations and no mask.

// The last window, where fewer than 64 bytes are left before `size`, without reading past
// them: the rest is spaces, which are neither newlines nor special.
template <typename Window>
Window last_window(const char* text, std::size_t size, std::size_t base) {
  char padded[64];
  std::memset(padded, ' ', sizeof padded);
  std::memcpy(padded, text + base, size - base);
  return Window(padded);
}

// A window's bits come from a few compares: newlines directly, piece starts by moving the
// newline mask one bit up (a piece starts after a newline), and the prefix by moving the
// masks of its second and third bytes one and two bits down, so that they line up with the
// first; the bits they bring in from the next window complete a window's start bits one
// window later. A line longer than a piece is cut every max_piece bytes from its start,
// which can fall inside a window only where it or the window before holds no newline: only
// there does the loop work out where the line started and where it is next cut.
// `whole_prefix` says that prefix_size is max_indexed_prefix, the common case, which leaves
// fewer values for the loop to hold.
template <typename Window, bool whole_prefix>
bool index_text_with(const char* text, std::size_t size, const char* prefix,
                     std::size_t prefix_size, std::uint64_t* newline_bits,
                     std::uint64_t* start_bits) {
  const std::uint64_t all = ~std::uint64_t{0};
  // A prefix shorter than max_indexed_prefix matches whatever stands in the missing places.
  const char first = prefix_size > 0 ? prefix[0] : '\0';
  const char second = prefix_size > 1 ? prefix[1] : '\0';
  const char third = prefix_size > 2 ? prefix[2] : '\0';
  const std::uint64_t any_first = whole_prefix || prefix_size > 0 ? 0 : all;
  const std::uint64_t any_second = whole_prefix || prefix_size > 1 ? 0 : all;
  const std::uint64_t any_third = whole_prefix || prefix_size > 2 ? 0 : all;
  // The text starts with a piece, as if a newline stood just before it.
  std::uint64_t newlines_before = std::uint64_t{1} << 63;
  std::size_t next_step = 0;  // where a long line is next cut, once one has been met
  typename Window::specials_seen specials;
  // The window before: its piece starts that hold the first byte, and where it holds the
  // second and third.
  std::uint64_t firsts_before = 0;
  std::uint64_t seconds_before = 0;
  std::uint64_t thirds_before = 0;
  auto index_window = [&](std::size_t base, const Window& window, std::uint64_t in_range) {
    const std::uint64_t newlines = window.equal('\n') & in_range;
    std::uint64_t starts = newlines << 1 | newlines_before >> 63;
    if (newlines == 0 || newlines_before == 0) {
      if (newlines_before != 0) {
        // A long line may begin here: it started after the last newline of the window before.
        next_step = base - static_cast<std::size_t>(__builtin_clzll(newlines_before)) + max_piece;
      }
      if (next_step - base < 64) {
        const std::uint64_t step_bit = std::uint64_t{1} << (next_step - base);
        if ((newlines & (step_bit - 1)) == 0) starts |= step_bit;
        next_step += max_piece;
      }
    }
    newlines_before = newlines;
    newline_bits[base / 64] = newlines;
    specials.add(window);
    const std::uint64_t seconds = (window.equal(second) | any_second) | ~in_range;
    const std::uint64_t thirds = (window.equal(third) | any_third) | ~in_range;
    if (base > 0) {
      start_bits[base / 64 - 1] = firsts_before & (seconds_before >> 1 | seconds << 63) &
                                  (thirds_before >> 2 | thirds << 62);
    }
    firsts_before = starts & in_range & (window.equal(first) | any_first);
    seconds_before = seconds;
    thirds_before = thirds;
  };
  std::size_t base = 0;
  // Two windows a turn, which the processor can overlap.
  for (; base + 128 <= size; base += 128) {
    index_window(base, Window(text + base), all);
    index_window(base + 64, Window(text + base + 64), all);
  }
  for (; base + 64 <= size; base += 64)
    index_window(base, Window(text + base), all);
  if (base < size) {
    index_window(base, last_window<Window>(text, size, base),
                 (std::uint64_t{1} << (size - base)) - 1);
    base += 64;
  }
  // Past the end of the text, the rest of the prefix counts as there.
  if (base > 0)
    start_bits[base / 64 - 1] =
        firsts_before & (seconds_before >> 1 | all << 63) & (thirds_before >> 2 | all << 62);
  return specials.any();
}

template <typename Window>
bool index_text(const char* text, std::size_t size, const char* prefix, std::size_t prefix_size,
                std::uint64_t* newline_bits, std::uint64_t* start_bits) {
  return prefix_size == max_indexed_prefix
             ? index_text_with<Window, true>(text, size, prefix, prefix_size, newline_bits,
                                             start_bits)
             : index_text_with<Window, false>(text, size, prefix, prefix_size, newline_bits,
                                              start_bits);
}

template <typename Window>
constexpr line_scan scan_with(const char* name) noexcept {
  return {name, index_text<Window>};
}

}  // namespace docsift::x86
