// The block index with NEON, which every aarch64 processor has: no check at run time.

#include <arm_neon.h>

#include "line_scan_windowed.hpp"

namespace docsift {

namespace {

struct neon_window {
  explicit neon_window(const char* bytes)
      : parts{load(bytes), load(bytes + 16), load(bytes + 32), load(bytes + 48)} {}

  std::uint64_t equal(char byte) const {
    const uint8x16_t wanted = vdupq_n_u8(static_cast<std::uint8_t>(byte));
    return mask_of(vceqq_u8(parts[0], wanted), vceqq_u8(parts[1], wanted),
                   vceqq_u8(parts[2], wanted), vceqq_u8(parts[3], wanted));
  }

  // The bytes where `first`, `second` and `third` begin, this window's byte followed by
  // the bytes of `next1` and `next2`, the windows one and two bytes on: the three compares
  // combined before one mask is made, where a mask costs more than a compare.
  std::uint64_t equal_three(const neon_window& next1, const neon_window& next2, char first,
                            char second, char third) const {
    const uint8x16_t wanted1 = vdupq_n_u8(static_cast<std::uint8_t>(first));
    const uint8x16_t wanted2 = vdupq_n_u8(static_cast<std::uint8_t>(second));
    const uint8x16_t wanted3 = vdupq_n_u8(static_cast<std::uint8_t>(third));
    uint8x16_t all_three[4];
    for (int i = 0; i < 4; ++i) {
      all_three[i] =
          vandq_u8(vandq_u8(vceqq_u8(parts[i], wanted1), vceqq_u8(next1.parts[i], wanted2)),
                   vceqq_u8(next2.parts[i], wanted3));
    }
    return mask_of(all_three[0], all_three[1], all_three[2], all_three[3]);
  }

  // A table lookup marks CR, Ctrl-Z and NUL (bytes past the table's 32 give zero); the
  // marks are gathered by OR and looked at once, at the end.
  struct specials_seen {
    void add(const neon_window& window) {
      for (const uint8x16_t part : window.parts)
        seen = vorrq_u8(seen, vqtbl2q_u8(table, part));
    }
    bool any() const { return vmaxvq_u8(seen) != 0; }

    // Clang's NEON loads are macros that a member's initializer cannot hold.
    static uint8x16x2_t marks_table() {
      static constexpr std::uint8_t marks[32] = {0xFF, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,   0xFF,
                                                 0,    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xFF};
      return {{vld1q_u8(marks), vld1q_u8(marks + 16)}};
    }

    uint8x16x2_t table = marks_table();
    uint8x16_t seen = vdupq_n_u8(0);
  };

 private:
  static uint8x16_t load(const char* bytes) {
    return vld1q_u8(reinterpret_cast<const std::uint8_t*>(bytes));
  }

  // Of four compares, all ones or zero in each byte, the 64-bit mask, bit i for byte i:
  // each byte keeps its bit's weight within its group of eight, and three rounds of
  // pairwise addition sum each group into one byte.
  static std::uint64_t mask_of(uint8x16_t part0, uint8x16_t part1, uint8x16_t part2,
                               uint8x16_t part3) {
    // Loaded, not written as a vector literal: MSVC's NEON types take no such list.
    static constexpr std::uint8_t weight_bytes[16] = {1, 2, 4, 8, 16, 32, 64, 128,
                                                      1, 2, 4, 8, 16, 32, 64, 128};
    const uint8x16_t weights = vld1q_u8(weight_bytes);
    const uint8x16_t pairs01 = vpaddq_u8(vandq_u8(part0, weights), vandq_u8(part1, weights));
    const uint8x16_t pairs23 = vpaddq_u8(vandq_u8(part2, weights), vandq_u8(part3, weights));
    const uint8x16_t quads = vpaddq_u8(pairs01, pairs23);
    return vgetq_lane_u64(vreinterpretq_u64_u8(vpaddq_u8(quads, quads)), 0);
  }

  uint8x16_t parts[4];
};

constexpr line_scan neon_line_scan = windowed::scan_with<neon_window>("neon");

}  // namespace

std::span<const line_scan* const> line_scans() {
  static const line_scan* const all[] = {&portable_line_scan, &swar_line_scan, &neon_line_scan};
  return all;
}

const line_scan& fastest_line_scan() {
  return neon_line_scan;
}

}  // namespace docsift
