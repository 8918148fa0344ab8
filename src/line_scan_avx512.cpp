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

  // The three compares as one: a byte where the prefix does not begin is non-zero in the
  // OR of three XORs, which one XOR and two ternary-logic instructions make ((a ^ b) | c is
  // function 0xbe), and one test makes the mask. Cheaper than a chain of three masked
  // compares, each waiting for the mask of the one before.
  std::uint64_t equal_three(const avx512_window& next1, const avx512_window& next2, char first,
                            char second, char third) const {
    const __m512i second_differs = _mm512_xor_si512(next1.bytes, _mm512_set1_epi8(second));
    const __m512i two_differ =
        _mm512_ternarylogic_epi64(bytes, _mm512_set1_epi8(first), second_differs, 0xbe);
    const __m512i differ =
        _mm512_ternarylogic_epi64(next2.bytes, _mm512_set1_epi8(third), two_differ, 0xbe);
    return _mm512_testn_epi8_mask(differ, differ);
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
