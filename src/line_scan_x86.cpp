/*
 * Offers the line scans that this processor can run and picks one of them. Four 16-byte vectors
 * serve as one 64-byte window, whose compares become 64-bit masks for the SSE2 scan. The table of
 * scans is cut once to what the processor report allows, and the fastest scan is the last entry
 * left.
 */
#include <emmintrin.h>  // SSE2, which every x86-64 processor has

#include "line_scan_windowed.hpp"
#include "x86_processor.hpp"

namespace docsift {

namespace {

struct sse2_window {
  explicit sse2_window(const char* bytes)
      : parts{_mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes)),
              _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + 16)),
              _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + 32)),
              _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + 48))} {}

  std::uint64_t equal(char byte) const {
    const __m128i wanted = _mm_set1_epi8(byte);
    std::uint64_t mask = 0;
    for (int i = 0; i < 4; ++i) {
      const auto bits =
          static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(parts[i], wanted)));
      // Part i fills bits 16 * i upwards: byte 37 is bit 5 of part 2, and 32 + 5 = 37.
      mask |= std::uint64_t{bits} << (16 * i);
    }
    return mask;
  }

  std::uint64_t equal_where(std::uint64_t mask, char byte) const { return equal(byte) & mask; }

  struct specials_seen {
    void add(const sse2_window& window) {
      for (const __m128i part : window.parts) {
        const __m128i with_return = _mm_xor_si128(part, _mm_set1_epi8('\r'));
        const __m128i with_ctrl_z = _mm_xor_si128(part, _mm_set1_epi8('\x1a'));
        // A special byte leaves a zero, which the unsigned minimum then keeps; 'A' (65) leaves 65,
        // 76 and 91.
        least = _mm_min_epu8(least, _mm_min_epu8(part, _mm_min_epu8(with_return, with_ctrl_z)));
      }
    }
    bool any() const { return _mm_movemask_epi8(_mm_cmpeq_epi8(least, _mm_setzero_si128())) != 0; }

    // Starts at 255, the largest unsigned byte, so any() is false before a window is added.
    __m128i least = _mm_set1_epi8(-1);
  };

  __m128i parts[4];
};

constexpr line_scan sse2_line_scan = windowed::scan_with<sse2_window>("sse2");

}  // namespace

// Defined in line_scan_avx2.cpp and line_scan_avx512.cpp, each built for processors with
// that instruction set.
extern const line_scan avx2_line_scan;
extern const line_scan avx512_line_scan;

std::span<const line_scan* const> line_scans() {
  // The order matters: the count keeps a front part, so scans needing wider vectors stand last.
  static const line_scan* const all[] = {&portable_line_scan,       &swar_line_scan,
                                         &lines_or_words_line_scan, &sse2_line_scan,
                                         &avx2_line_scan,           &avx512_line_scan};
  static const std::size_t count = []() -> std::size_t {
    switch (widest_vector_set(read_x86_report())) {
      case x86_vector_set::avx512:
        return 6;
      case x86_vector_set::avx2:
        return 5;
      case x86_vector_set::sse2:
        break;
    }
    return 4;
  }();
  return {all, count};
}

const line_scan& fastest_line_scan() {
  static const line_scan& fastest = *line_scans().back();
  return fastest;
}

}  // namespace docsift
