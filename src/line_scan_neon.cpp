// The block index with NEON, which every aarch64 processor has: no check at run time.

#include <arm_neon.h>

#include "line_scan_windowed.hpp"

namespace docsift {

namespace {

// A window is loaded de-interleaved: lane j of part k holds byte 4j + k. A compare of each
// part then gives, per lane, the four bytes' answers, which shifts and inserts gather into
// one byte and a narrowing shift packs two lanes to a byte, each bit in its byte's place.
struct neon_window {
  explicit neon_window(const char* bytes)
      : parts(vld4q_u8(reinterpret_cast<const std::uint8_t*>(bytes))) {}

  std::uint64_t equal(char byte) const {
    const uint8x16_t wanted = vdupq_n_u8(static_cast<std::uint8_t>(byte));
    return mask_of(vceqq_u8(parts.val[0], wanted), vceqq_u8(parts.val[1], wanted),
                   vceqq_u8(parts.val[2], wanted), vceqq_u8(parts.val[3], wanted));
  }

  std::uint64_t equal_where(std::uint64_t mask, char byte) const { return equal(byte) & mask; }

  struct specials_seen {
    void add(const neon_window& window) {
      for (const uint8x16_t part : window.parts.val) {
        const uint8x16_t with_return = veorq_u8(part, vdupq_n_u8('\r'));
        const uint8x16_t with_ctrl_z = veorq_u8(part, vdupq_n_u8('\x1a'));
        least = vminq_u8(least, vminq_u8(part, vminq_u8(with_return, with_ctrl_z)));
      }
    }
    bool any() const { return vminvq_u8(least) == 0; }

    uint8x16_t least = vdupq_n_u8(0xFF);
  };

  // Of four compares, all-ones or zero in each lane, the 64-bit mask: bit 4j + k from lane
  // j of compare k. Each step keeps the high bits of its first operand and fills the rest
  // from the second shifted right, so that a lane ends with its four answers twice over,
  // bits 7 to 4 and 3 to 0; the narrowing shift takes bits 11 to 4 of each pair of lanes.
  static std::uint64_t mask_of(uint8x16_t part0, uint8x16_t part1, uint8x16_t part2,
                               uint8x16_t part3) {
    const uint8x16_t bits10 = vsriq_n_u8(part1, part0, 1);
    const uint8x16_t bits32 = vsriq_n_u8(part3, part2, 1);
    const uint8x16_t bits3210 = vsriq_n_u8(bits32, bits10, 2);
    const uint8x16_t twice = vsriq_n_u8(bits3210, bits3210, 4);
    const uint8x8_t packed = vshrn_n_u16(vreinterpretq_u16_u8(twice), 4);
    return vget_lane_u64(vreinterpret_u64_u8(packed), 0);
  }

  uint8x16x4_t parts;
};

constexpr line_scan neon_line_scan = windowed::scan_with<neon_window>("neon");

}  // namespace

std::span<const line_scan* const> line_scans() {
  static const line_scan* const all[] = {&portable_line_scan, &swar_line_scan,
                                         &lines_or_words_line_scan, &neon_line_scan};
  return all;
}

const line_scan& fastest_line_scan() {
  return neon_line_scan;
}

}  // namespace docsift
