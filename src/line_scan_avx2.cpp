// Built with -mavx2 and run only where the processor has AVX2.

#include <immintrin.h>

#include "line_scan_windowed.hpp"

namespace docsift {

namespace {

struct avx2_window {
  explicit avx2_window(const char* bytes)
      : halves{_mm256_loadu_si256(reinterpret_cast<const __m256i*>(bytes)),
               _mm256_loadu_si256(reinterpret_cast<const __m256i*>(bytes + 32))} {}

  std::uint64_t equal(char byte) const {
    return mask_of([&](int i) { return _mm256_cmpeq_epi8(halves[i], _mm256_set1_epi8(byte)); });
  }

  // The three compares combined before one mask is made, which costs more than a compare.
  std::uint64_t equal_three(const avx2_window& next1, const avx2_window& next2, char first,
                            char second, char third) const {
    return mask_of([&](int i) {
      return _mm256_and_si256(
          _mm256_and_si256(_mm256_cmpeq_epi8(halves[i], _mm256_set1_epi8(first)),
                           _mm256_cmpeq_epi8(next1.halves[i], _mm256_set1_epi8(second))),
          _mm256_cmpeq_epi8(next2.halves[i], _mm256_set1_epi8(third)));
    });
  }

  struct specials_seen {
    void add(const avx2_window& window) {
      least = _mm256_min_epu8(least, _mm256_min_epu8(key(window.halves[0]), key(window.halves[1])));
    }
    bool any() const {
      return _mm256_movemask_epi8(_mm256_cmpeq_epi8(least, _mm256_setzero_si256())) != 0;
    }
    static __m256i key(__m256i bytes) {
      const __m256i with_return = _mm256_xor_si256(bytes, _mm256_set1_epi8('\r'));
      const __m256i with_ctrl_z = _mm256_xor_si256(bytes, _mm256_set1_epi8('\x1a'));
      return _mm256_min_epu8(bytes, _mm256_min_epu8(with_return, with_ctrl_z));
    }

    // Starts at 255 in each byte, so any() is false until a zero key comes in.
    __m256i least = _mm256_set1_epi8(-1);
  };

  // The mask of the compares of both halves, the i-th made by compared(i).
  template <typename Compared>
  static std::uint64_t mask_of(Compared compared) {
    const auto low = static_cast<std::uint32_t>(_mm256_movemask_epi8(compared(0)));
    const auto high = static_cast<std::uint32_t>(_mm256_movemask_epi8(compared(1)));
    return std::uint64_t{high} << 32 | low;
  }

  __m256i halves[2];
};

}  // namespace

// constinit rules out start-up code for this object; extern lets other files name it, though it is
// const.
extern constinit const line_scan avx2_line_scan = windowed::scan_with<avx2_window>("avx2");

}  // namespace docsift
