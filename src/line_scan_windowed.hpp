#pragma once

// The index of a block, written once over a 64-byte window type, for the vector sets and for
// 64-bit words alike: bit i of each mask stands for byte i of the window. Included only by
// the files that instantiate it, each built for its own instruction set; so that no code
// for one set ends up in another, nothing here calls a shared inline function of the
// standard library. Such a function is compiled in every file that calls it, each copy for
// that file's set, and the linker keeps any one of the copies for all callers.

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "line_scan.hpp"

namespace docsift::windowed {

// The number of the highest set bit of a word that is not zero. Its own, not <bit>'s, for
// the reason above: static, so that each file that includes this has a copy, built for its
// own set. Once every bit below the highest is set too, the highest alone remains;
// multiplied by a de Bruijn number, it gives top six bits that differ for each of the 64
// bits, which a table turns back into the bit's number. No branch, so nothing to mispredict.
constexpr std::uint64_t de_bruijn = 0x03F79D71B4CB0A89;
struct bit_number_table {
  unsigned char of[64];
};
constexpr bit_number_table bit_numbers = [] {
  bit_number_table table{};
  for (unsigned char bit = 0; bit < 64; ++bit)
    table.of[(std::uint64_t{1} << bit) * de_bruijn >> 58] = bit;
  return table;
}();
static constexpr std::size_t highest_bit(std::uint64_t bits) {
  for (unsigned shift = 1; shift < 64; shift *= 2)
    bits |= bits >> shift;
  return bit_numbers.of[(bits ^ bits >> 1) * de_bruijn >> 58];
}
static_assert(highest_bit(1) == 0 && highest_bit(0x8000000000000001) == 63 &&
              highest_bit(0x00F0000000000F00) == 55);

// Window must offer: Window(const char* bytes), which loads 64 bytes; equal(byte), the mask
// of the bytes equal to `byte`; equal_where(mask, byte), the same restricted to `mask`, which
// some sets do in the compare itself; and a type Window::specials_seen, whose add(window)
// notes the CR, Ctrl-Z and NUL bytes of a window, and any() tells whether it has met one,
// in a few vector operations and no mask: the x86 sets keep the least of each byte, the byte
// XOR CR and the byte XOR Ctrl-Z, which is zero exactly for those three. A window may
// also offer equal_three(next1, next2, first, second, third), the mask of the bytes where
// the three bytes begin, given the windows one and two bytes on, for sets where making a
// mask costs more than three compares, or where one mask made of three compares costs less
// than three masked compares in a row.

// A window's bits come from a few compares: newlines directly, piece starts by moving the
// newline mask one bit up (a piece starts after a newline), and the prefix by comparing its
// first byte at the piece starts, its second in the window one byte further on and its third
// in the one two bytes further on, each compare restricted to the bits the one before left.
// A line longer than a piece is cut every max_piece bytes from its start, which can fall
// inside a window only where it or the window before holds no newline: only there does the
// loop work out where the line started and where it is next cut.
// `whole_prefix` says that prefix_size is max_indexed_prefix, the common case, which takes
// the checks of prefix_size out of the loop (measured: about 5 % of the pass).
template <typename Window, bool whole_prefix>
bool index_text_with(const char* text, std::size_t size, const char* prefix,
                     std::size_t prefix_size, std::uint64_t* newline_bits,
                     std::uint64_t* start_bits) {
  const std::uint64_t all = ~std::uint64_t{0};
  const char first = prefix_size > 0 ? prefix[0] : '\0';
  const char second = prefix_size > 1 ? prefix[1] : '\0';
  const char third = prefix_size > 2 ? prefix[2] : '\0';
  // The text starts with a piece, as if a newline stood just before it.
  std::uint64_t newlines_before = std::uint64_t{1} << 63;
  std::size_t next_step = 0;  // where a long line is next cut, once one has been met
  typename Window::specials_seen specials;
  // Indexes the window at `base`, read from `bytes`: the text itself, or a copy of its end.
  // Of the window, `in_range` is text; where the byte one or two further on lies past the
  // text, `past_end_1` or `past_end_2` says so, and that byte counts as the prefix's.
  auto index_window = [&](std::size_t base, const char* bytes, std::uint64_t in_range,
                          std::uint64_t past_end_1, std::uint64_t past_end_2) {
    const Window window(bytes);
    const std::uint64_t newlines = window.equal('\n') & in_range;
    std::uint64_t starts = newlines << 1 | newlines_before >> 63;
    if (newlines == 0 || newlines_before == 0) {
      if (newlines_before != 0) {
        // A long line may begin here: it started after the last newline of the window before,
        // which began 64 bytes back.
        next_step = base + highest_bit(newlines_before) + 1 + max_piece - 64;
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
    if (!whole_prefix && prefix_size == 0) return;
    if constexpr (whole_prefix && requires { window.equal_three(window, window, 'a', 'b', 'c'); }) {
      // Where the two bytes after the window are text, so is all of the window.
      if (past_end_1 == 0 && past_end_2 == 0) {
        start_bits[base / 64] =
            window.equal_three(Window(bytes + 1), Window(bytes + 2), first, second, third) & starts;
        return;
      }
    }
    std::uint64_t found = window.equal_where(starts & in_range, first);
    if (whole_prefix || prefix_size > 1)
      found = Window(bytes + 1).equal_where(found, second) | (found & past_end_1);
    if (whole_prefix || prefix_size > 2)
      found = Window(bytes + 2).equal_where(found, third) | (found & past_end_2);
    start_bits[base / 64] = found;
  };
  // Where a window and the two bytes behind it are all text, it is read in place; two windows
  // a turn, which the processor can overlap.
  constexpr std::size_t reach = 64 + max_indexed_prefix - 1;
  std::size_t base = 0;
  for (; base + 64 + reach <= size; base += 128) {
    index_window(base, text + base, all, 0, 0);
    index_window(base + 64, text + base + 64, all, 0, 0);
  }
  for (; base + reach <= size; base += 64)
    index_window(base, text + base, all, 0, 0);
  // The end, from a copy that is padded with spaces, which are neither newlines nor special,
  // so that nothing past the text is read.
  for (; base < size; base += 64) {
    const std::size_t left = size - base;
    char padded[reach];
    std::memset(padded, ' ', sizeof padded);
    std::memcpy(padded, text + base, left);
    const std::uint64_t in_range = left >= 64 ? all : (std::uint64_t{1} << left) - 1;
    const std::uint64_t past_end_1 = left > 64 ? 0 : all << (left - 1);
    const std::uint64_t past_end_2 = left > 65 ? 0 : left < 2 ? all : all << (left - 2);
    index_window(base, padded, in_range, past_end_1, past_end_2);
  }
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

}  // namespace docsift::windowed
