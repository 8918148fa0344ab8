#pragma once

#include <cstdint>

namespace docsift {

// What CPUID and XGETBV report that decides which vector sets may run. Bits are numbered as
// Intel's manual numbers them.
struct x86_report {
  std::uint32_t highest_leaf = 0;       // CPUID leaf 0, EAX: the highest leaf there is
  std::uint32_t features = 0;           // leaf 1, ECX: AVX (bit 28), OSXSAVE (bit 27)
  std::uint32_t extended_features = 0;  // leaf 7 subleaf 0, EBX: AVX2, the AVX-512 parts
  std::uint64_t saved_state = 0;        // XCR0, the registers the system saves; 0 unless OSXSAVE
};

// The vector sets that docsift has versions for, each wider than the one before.
enum class x86_vector_set { sse2, avx2, avx512 };

// The widest set that the processor has and the operating system saves the registers of.
x86_vector_set widest_vector_set(const x86_report& report);

// The four registers that CPUID answers with.
struct cpuid_result {
  std::uint32_t eax, ebx, ecx, edx;
};

// How a processor is asked: CPUID for a leaf and subleaf, and XGETBV for XCR0, which only
// a processor that reports OSXSAVE has.
struct x86_queries {
  cpuid_result (*cpuid)(std::uint32_t leaf, std::uint32_t subleaf);
  std::uint64_t (*saved_state)();
};

// What a processor reports when asked so: no leaf above the highest it names, and XCR0
// only where it has OSXSAVE.
x86_report read_x86_report(const x86_queries& ask);

// What this processor reports.
x86_report read_x86_report();

}  // namespace docsift
