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
    return mask_of([&](int i) { return _mm_cmpeq_epi8(parts[i], wanted); });
  }

  // The three compares combined before one mask is made, which costs more than a compare.
  std::uint64_t equal_three(const sse2_window& next1, const sse2_window& next2, char first,
                            char second, char third) const {
    const __m128i wanted1 = _mm_set1_epi8(first);
    const __m128i wanted2 = _mm_set1_epi8(second);
    const __m128i wanted3 = _mm_set1_epi8(third);
    return mask_of([&](int i) {
      return _mm_and_si128(
          _mm_and_si128(_mm_cmpeq_epi8(parts[i], wanted1), _mm_cmpeq_epi8(next1.parts[i], wanted2)),
          _mm_cmpeq_epi8(next2.parts[i], wanted3));
    });
  }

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

 private:
  // The mask of four compares of 16 bytes, the i-th made by compared(i).
  template <typename Compared>
  static std::uint64_t mask_of(Compared compared) {
    std::uint64_t mask = 0;
    for (int i = 0; i < 4; ++i) {
      const auto bits = static_cast<std::uint32_t>(_mm_movemask_epi8(compared(i)));
      mask |= std::uint64_t{bits} << (16 * i);
    }
    return mask;
  }
};

constexpr line_scan sse2_line_scan = windowed::scan_with<sse2_window>("sse2");

}  // namespace

// Defined in line_scan_avx2.cpp and line_scan_avx512.cpp, each built for processors with
// that instruction set.
extern const line_scan avx2_line_scan;
extern const line_scan avx512_line_scan;

// The versions in the order of their speed: each set that the processor has and the system
// saves the registers of is added behind those it needs.
std::span<const line_scan* const> line_scans() {
  struct scan_list {
    const line_scan* scans[6] = {};
    std::size_t count = 0;
    void add(const line_scan& scan) { scans[count++] = &scan; }
  };
  static const scan_list list = [] {
    scan_list all;
    all.add(portable_line_scan);
    all.add(swar_line_scan);
    all.add(sse2_line_scan);
    const x86_vector_set widest = widest_vector_set(read_x86_report());
    if (widest >= x86_vector_set::avx2) all.add(avx2_line_scan);
    if (widest >= x86_vector_set::avx512) all.add(avx512_line_scan);
    return all;
  }();
  return {list.scans, list.count};
}

const line_scan& fastest_line_scan() {
  static const line_scan& fastest = *line_scans().back();
  return fastest;
}

}  // namespace docsift
