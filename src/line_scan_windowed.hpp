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

// Window must offer: Window(const char* bytes), which loads 64 bytes; equal(byte), the mask
// of the bytes equal to `byte`; and a type Window::specials_seen, whose add(window) notes the
// CR, Ctrl-Z and NUL bytes of a window, and any() tells whether it has met one, in a few
// operations and no mask. For the mark it offers either equal_three(next1, next2, first,
// second, third), the mask of the bytes where the three bytes begin, given the windows one
// and two bytes on, for sets where three compares combined before a mask is made cost less
// than three masks; or equal_where(mask, byte), equal(byte) within `mask`, for sets where a
// mask costs much and a first byte that matches is rare.
template <typename Window>
bool index_text(const char* text, std::size_t size, const char* mark, std::uint64_t* newline_bits,
                std::uint64_t* mark_bits) {
  // Held apart from `mark`, which the stores of the bits could otherwise change, as far as
  // the compiler knows: so each window would load it again.
  const char first = mark[0];
  const char second = mark[1];
  const char third = mark[2];
  typename Window::specials_seen specials;
  // Indexes the window at `base`, read from `bytes`: the text itself, or a copy of its end.
  // Of the window, `in_range` is text, and `marks_in_range` where a mark lies wholly in it.
  auto index_window = [&](std::size_t base, const char* bytes, std::uint64_t in_range,
                          std::uint64_t marks_in_range) {
    const Window window(bytes);
    newline_bits[base / 64] = window.equal('\n') & in_range;
    specials.add(window);
    std::uint64_t marks = 0;
    if constexpr (requires { window.equal_three(window, window, 'a', 'b', 'c'); }) {
      marks = window.equal_three(Window(bytes + 1), Window(bytes + 2), first, second, third);
    } else {
      marks = window.equal(first);
      if (marks != 0) marks = Window(bytes + 1).equal_where(marks, second);
      if (marks != 0) marks = Window(bytes + 2).equal_where(marks, third);
    }
    mark_bits[base / 64] = marks & marks_in_range;
  };
  // Where a window and the two bytes behind it are all text, it is read in place; two windows
  // a turn, which the processor can overlap.
  constexpr std::uint64_t all = ~std::uint64_t{0};
  constexpr std::size_t reach = 64 + 2;
  std::size_t base = 0;
  for (; base + 64 + reach <= size; base += 128) {
    index_window(base, text + base, all, all);
    index_window(base + 64, text + base + 64, all, all);
  }
  for (; base + reach <= size; base += 64)
    index_window(base, text + base, all, all);
  // The end, from a copy that is padded with spaces, which are neither newlines nor special,
  // so that nothing past the text is read.
  for (; base < size; base += 64) {
    const std::size_t left = size - base;
    char padded[reach];
    std::memset(padded, ' ', sizeof padded);
    std::memcpy(padded, text + base, left);
    const std::uint64_t in_range = left >= 64 ? all : (std::uint64_t{1} << left) - 1;
    const std::uint64_t marks_in_range = left >= reach ? all
                                         : left > 2    ? (std::uint64_t{1} << (left - 2)) - 1
                                                       : 0;
    index_window(base, padded, in_range, marks_in_range);
  }
  return specials.any();
}

template <typename Window>
constexpr line_scan scan_with(const char* name) noexcept {
  return {name, index_text<Window>};
}

}  // namespace docsift::windowed
