// Built with -mavx512bw and run only where the processor has AVX-512BW.

#include <immintrin.h>

#include "line_scan_windowed.hpp"

namespace docsift {

namespace {

struct avx512_window {
  explicit avx512_window(const char* from) : bytes(_mm512_loadu_si512(from)) {}

  std::uint64_t equal(char byte) const {
    return _mm512_cmpeq_epi8_mask(bytes, _mm512_set1_epi8(byte));
  }

  // In the compare itself, which leaves the bits outside `mask` clear.
  std::uint64_t equal_where(std::uint64_t mask, char byte) const {
    return _mm512_mask_cmpeq_epi8_mask(mask, bytes, _mm512_set1_epi8(byte));
  }

  struct specials_seen {
    void add(const avx512_window& window) {
      const __m512i with_return = _mm512_xor_si512(window.bytes, _mm512_set1_epi8('\r'));
      const __m512i with_ctrl_z = _mm512_xor_si512(window.bytes, _mm512_set1_epi8('\x1a'));
      least = _mm512_min_epu8(
          least, _mm512_min_epu8(window.bytes, _mm512_min_epu8(with_return, with_ctrl_z)));
    }
    bool any() const { return _mm512_testn_epi8_mask(least, least) != 0; }

    __m512i least = _mm512_set1_epi8(-1);
  };

  __m512i bytes;
};

}  // namespace

extern constinit const line_scan avx512_line_scan = windowed::scan_with<avx512_window>("avx512");

}  // namespace docsift
