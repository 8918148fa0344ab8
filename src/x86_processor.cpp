// Asks the processor itself, so that no compiler's runtime library is needed for it.

#include "x86_processor.hpp"

// MSVC's own intrinsics for MSVC; clang-cl, which would want XSAVE code for _xgetbv, takes
// the GCC and Clang way.
#if defined(_MSC_VER) && !defined(__clang__)
#define DOCSIFT_MSVC_INTRINSICS 1
#include <intrin.h>  // __cpuidex, _xgetbv
#else
#include <cpuid.h>  // __cpuid_count
#endif

namespace docsift {

namespace {

constexpr bool has(std::uint64_t bits, std::uint64_t wanted) {
  return (bits & wanted) == wanted;
}

cpuid_result cpuid(std::uint32_t leaf, std::uint32_t subleaf) {
#if defined(DOCSIFT_MSVC_INTRINSICS)
  int registers[4];
  __cpuidex(registers, static_cast<int>(leaf), static_cast<int>(subleaf));
  return {static_cast<std::uint32_t>(registers[0]), static_cast<std::uint32_t>(registers[1]),
          static_cast<std::uint32_t>(registers[2]), static_cast<std::uint32_t>(registers[3])};
#else
  cpuid_result result{};
  __cpuid_count(leaf, subleaf, result.eax, result.ebx, result.ecx, result.edx);
  return result;
#endif
}

// XCR0. The instruction exists only where CPUID says OSXSAVE.
std::uint64_t saved_state() {
#if defined(DOCSIFT_MSVC_INTRINSICS)
  return _xgetbv(0);
#else
  // Written out: GCC and Clang offer _xgetbv only to code built for XSAVE. Volatile, so that
  // it is not moved ahead of the check for OSXSAVE.
  std::uint32_t low = 0;
  std::uint32_t high = 0;
  __asm__ volatile("xgetbv" : "=a"(low), "=d"(high) : "c"(0));
  return std::uint64_t{high} << 32 | low;
#endif
}

constexpr std::uint32_t osxsave = 1U << 27;
constexpr std::uint32_t avx = 1U << 28;
constexpr std::uint32_t avx2 = 1U << 5;
// AVX-512 F, DQ, CD, BW and VL: the parts that MSVC's /arch:AVX512 builds for, of which
// -mavx512bw uses two. Every processor with BW has the others.
constexpr std::uint32_t avx512 = 1U << 16 | 1U << 17 | 1U << 28 | 1U << 30 | 1U << 31;
// XCR0: the XMM and YMM registers; the mask registers and the rest of the ZMM registers.
constexpr std::uint64_t avx_state = 0x6;
constexpr std::uint64_t avx512_state = 0xE6;

}  // namespace

x86_vector_set widest_vector_set(const x86_report& report) {
  // A processor may have the instructions and the system still not save their registers
  // when it switches tasks: then they are not to be used.
  const bool avx_usable = has(report.features, osxsave | avx) && report.highest_leaf >= 7 &&
                          has(report.saved_state, avx_state);
  if (!avx_usable || !has(report.extended_features, avx2)) return x86_vector_set::sse2;
  if (has(report.extended_features, avx512) && has(report.saved_state, avx512_state)) {
    return x86_vector_set::avx512;
  }
  return x86_vector_set::avx2;
}

x86_report read_x86_report(const x86_queries& ask) {
  x86_report report;
  report.highest_leaf = ask.cpuid(0, 0).eax;
  if (report.highest_leaf >= 1) report.features = ask.cpuid(1, 0).ecx;
  if (report.highest_leaf >= 7) report.extended_features = ask.cpuid(7, 0).ebx;
  if (has(report.features, osxsave)) report.saved_state = ask.saved_state();
  return report;
}

x86_report read_x86_report() {
  return read_x86_report({cpuid, saved_state});
}

}  // namespace docsift
