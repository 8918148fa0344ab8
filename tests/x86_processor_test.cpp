// Which vector set runs, from what the processor and the operating system report; and what
// this processor reports, held against what Linux (or, under an emulator, the environment)
// and the compiler's runtime say of it.

#include "x86_processor.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "line_scan.hpp"

namespace {

using docsift::x86_report;
using docsift::x86_vector_set;

// A processor with everything, whose system saves every register docsift uses.
constexpr x86_report everything = {
    .highest_leaf = 0xD,
    .features = 1U << 27 | 1U << 28,
    .extended_features = 1U << 5 | 1U << 16 | 1U << 17 | 1U << 28 | 1U << 30 | 1U << 31,
    .saved_state = 0xE7,
};

x86_report without_features(std::uint32_t bits) {
  x86_report report = everything;
  report.features &= ~bits;
  return report;
}

x86_report without_extended_features(std::uint32_t bits) {
  x86_report report = everything;
  report.extended_features &= ~bits;
  return report;
}

x86_report saving(std::uint64_t state) {
  x86_report report = everything;
  report.saved_state = state;
  return report;
}

TEST(X86Processor, WidestVectorSet) {
  x86_report old_processor = everything;
  old_processor.highest_leaf = 6;
  x86_report leaf_7_processor = everything;
  leaf_7_processor.highest_leaf = 7;
  const struct {
    const char* what;
    x86_report report;
    x86_vector_set expected;
  } cases[] = {
      {"everything", everything, x86_vector_set::avx512},
      {"the system saves no ZMM registers", saving(0x7), x86_vector_set::avx2},
      {"the system saves the mask registers alone", saving(0x27), x86_vector_set::avx2},
      {"the system saves no YMM registers", saving(0x3), x86_vector_set::sse2},
      {"the system saves the ZMM registers but not the YMM", saving(0xE3), x86_vector_set::sse2},
      {"the system saves no XMM registers", saving(0xE5), x86_vector_set::sse2},
      {"the system saves all but the mask registers", saving(0xC7), x86_vector_set::avx2},
      {"the system saves all but the upper halves of ZMM0-15", saving(0xA7), x86_vector_set::avx2},
      {"the system saves all but ZMM16-31", saving(0x67), x86_vector_set::avx2},
      {"no OSXSAVE: XCR0 cannot be read", without_features(1U << 27), x86_vector_set::sse2},
      {"no AVX", without_features(1U << 28), x86_vector_set::sse2},
      {"no leaf 7", old_processor, x86_vector_set::sse2},
      {"leaf 7 the highest", leaf_7_processor, x86_vector_set::avx512},
      {"no AVX2, though AVX-512", without_extended_features(1U << 5), x86_vector_set::sse2},
      {"no AVX-512F", without_extended_features(1U << 16), x86_vector_set::avx2},
      {"no AVX-512BW", without_extended_features(1U << 30), x86_vector_set::avx2},
      {"no AVX-512VL", without_extended_features(1U << 31), x86_vector_set::avx2},
      {"no AVX-512DQ", without_extended_features(1U << 17), x86_vector_set::avx2},
      {"no AVX-512CD", without_extended_features(1U << 28), x86_vector_set::avx2},
      {"nothing at all", x86_report{}, x86_vector_set::sse2},
  };
  for (const auto& each : cases) {
    EXPECT_EQ(docsift::widest_vector_set(each.report), each.expected) << each.what;
  }
}

// A processor that answers CPUID as Intel's manual says one does: a leaf above the highest
// that it names answers as the highest does. Each leaf here answers with every feature bit
// docsift asks for, in the register it asks for it in, so that a leaf read where it should
// not be shows in the result. XGETBV, which faults without OSXSAVE, fails the test there.
struct fake_processor {
  std::uint32_t highest_leaf;
  std::uint32_t features;  // leaf 1, ECX
  std::uint64_t saved_state;
};
const fake_processor* asked = nullptr;

docsift::cpuid_result fake_cpuid(std::uint32_t leaf, std::uint32_t /*subleaf*/) {
  const std::uint32_t answering = std::min(leaf, asked->highest_leaf);
  const std::uint32_t all_extended = everything.extended_features;
  return {answering == 0 ? asked->highest_leaf : all_extended, all_extended,
          answering == 1 ? asked->features : everything.features, all_extended};
}

std::uint64_t fake_saved_state() {
  EXPECT_NE(asked->features & (1U << 27), 0U) << "XGETBV without OSXSAVE";
  return asked->saved_state;
}

TEST(X86Processor, ReadsTheLeavesThereAre) {
  const std::uint32_t all = everything.features;
  const std::uint32_t extended = everything.extended_features;
  const struct {
    const char* what;
    fake_processor processor;
    x86_report expected;
  } cases[] = {
      {"highest leaf 0: no leaf 1", {0, all, 0xE7}, {0, 0, 0, 0}},
      {"highest leaf 1: no leaf 7", {1, all, 0xE7}, {1, all, 0, 0xE7}},
      {"highest leaf 6: no leaf 7", {6, all, 0xE7}, {6, all, 0, 0xE7}},
      {"highest leaf 7", {7, all, 0xE7}, {7, all, extended, 0xE7}},
      {"highest leaf 0xD", {0xD, all, 0xE7}, {0xD, all, extended, 0xE7}},
      {"no OSXSAVE: no XCR0", {0xD, 1U << 28, 0xE7}, {0xD, 1U << 28, extended, 0}},
  };
  for (const auto& each : cases) {
    SCOPED_TRACE(each.what);
    asked = &each.processor;
    const x86_report report = docsift::read_x86_report({fake_cpuid, fake_saved_state});
    EXPECT_EQ(report.highest_leaf, each.expected.highest_leaf);
    EXPECT_EQ(report.features, each.expected.features);
    EXPECT_EQ(report.extended_features, each.expected.extended_features);
    EXPECT_EQ(report.saved_state, each.expected.saved_state);
  }
  asked = nullptr;
}

// The flags that Linux lists for the first processor: what the processor has and the
// system saves the registers of.
std::string linux_cpu_flags() {
  std::ifstream cpuinfo("/proc/cpuinfo");
  for (std::string line; std::getline(cpuinfo, line);) {
    if (line.starts_with("flags")) return line.substr(line.find(':') + 1) + " ";
  }
  return "";
}

// Which set this processor should run, by name: what DOCSIFT_EXPECTED_VECTOR_SET says
// where it is set (under an emulator Linux lists the host's flags, not the emulated
// model's), else what Linux lists. Empty where neither can say.
std::string expected_vector_set() {
  if (const char* named = std::getenv("DOCSIFT_EXPECTED_VECTOR_SET")) return named;
  const std::string flags = linux_cpu_flags();
  if (flags.empty()) return "";
  if (flags.find(" avx512bw ") != std::string::npos) return "avx512";
  if (flags.find(" avx2 ") != std::string::npos) return "avx2";
  return "sse2";
}

TEST(X86Processor, ChoosesWhatThisProcessorHas) {
  const std::string expected = expected_vector_set();
  if (expected.empty()) GTEST_SKIP() << "no /proc/cpuinfo";
  ASSERT_TRUE(expected == "avx512" || expected == "avx2" || expected == "sse2") << expected;
  const x86_vector_set expected_set = expected == "avx512" ? x86_vector_set::avx512
                                      : expected == "avx2" ? x86_vector_set::avx2
                                                           : x86_vector_set::sse2;

  // The compiler's runtime asks the processor too, and must agree.
  EXPECT_EQ(expected_set >= x86_vector_set::avx2, __builtin_cpu_supports("avx2") != 0);
  EXPECT_EQ(expected_set == x86_vector_set::avx512, __builtin_cpu_supports("avx512bw") != 0);
  EXPECT_EQ(docsift::widest_vector_set(docsift::read_x86_report()), expected_set);
  EXPECT_EQ(docsift::line_scans().back()->name, expected);
  EXPECT_EQ(docsift::fastest_line_scan().name, expected);
}

}  // namespace
