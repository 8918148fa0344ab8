// Built with -mavx2 and run only where the processor has AVX2.

#include <immintrin.h>

#include "line_scan_windowed.hpp"

namespace docsift {

namespace {

struct avx2_window {
  explicit avx2_window(const char* bytes)
      : low(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(bytes))),
        high(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(bytes + 32))) {}

  std::uint64_t equal(char byte) const { return mask_of(equal_bytes(byte)); }

  // The three compares combined before one mask is made, which costs more than a compare.
  std::uint64_t equal_three(const avx2_window& next1, const avx2_window& next2, char first,
                            char second, char third) const {
    const bytes_pair one = equal_bytes(first);
    const bytes_pair two = next1.equal_bytes(second);
    const bytes_pair three = next2.equal_bytes(third);
    return mask_of({_mm256_and_si256(_mm256_and_si256(one.low, two.low), three.low),
                    _mm256_and_si256(_mm256_and_si256(one.high, two.high), three.high)});
  }

  struct specials_seen {
    void add(const avx2_window& window) {
      least = _mm256_min_epu8(least, _mm256_min_epu8(key(window.low), key(window.high)));
    }
    bool any() const {
      const __m256i zero = _mm256_cmpeq_epi8(least, _mm256_setzero_si256());
      return _mm256_movemask_epi8(zero) != 0;
    }
    static __m256i key(__m256i bytes) {
      const __m256i with_return = _mm256_xor_si256(bytes, _mm256_set1_epi8('\r'));
      const __m256i with_ctrl_z = _mm256_xor_si256(bytes, _mm256_set1_epi8('\x1a'));
      return _mm256_min_epu8(bytes, _mm256_min_epu8(with_return, with_ctrl_z));
    }

    __m256i least = _mm256_set1_epi8(-1);
  };

  __m256i low;
  __m256i high;

 private:
  struct bytes_pair {
    __m256i low, high;
  };
  bytes_pair equal_bytes(char byte) const {
    const __m256i wanted = _mm256_set1_epi8(byte);
    return {_mm256_cmpeq_epi8(low, wanted), _mm256_cmpeq_epi8(high, wanted)};
  }
  static std::uint64_t mask_of(bytes_pair compared) {
    const auto low_bits = static_cast<std::uint32_t>(_mm256_movemask_epi8(compared.low));
    const auto high_bits = static_cast<std::uint32_t>(_mm256_movemask_epi8(compared.high));
    return std::uint64_t{high_bits} << 32 | low_bits;
  }
};

}  // namespace

extern constinit const line_scan avx2_line_scan = windowed::scan_with<avx2_window>("avx2");

}  // namespace docsift
