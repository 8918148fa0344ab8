// Prints this processor's clock in GHz as a program sees it, turbo and all: the time that a
// chain of additions takes, each waiting for the one before, one cycle each. The addend is
// a register: some processors fold an added constant into the chain for free.

#include <chrono>
#include <cstdint>
#include <cstdio>

int main() {
#if defined(__x86_64__) || defined(__aarch64__)
  constexpr std::uint64_t rounds = 200'000'000;
  constexpr std::uint64_t additions_per_round = 8;
  std::uint64_t chain = 0;
  const std::uint64_t one = 1;
  const auto start = std::chrono::steady_clock::now();
  for (std::uint64_t round = 0; round < rounds; ++round) {
#if defined(__x86_64__)
    __asm__ volatile(
        "add %1, %0\n\tadd %1, %0\n\tadd %1, %0\n\tadd %1, %0\n\t"
        "add %1, %0\n\tadd %1, %0\n\tadd %1, %0\n\tadd %1, %0"
        : "+r"(chain)
        : "r"(one));
#else
    __asm__ volatile(
        "add %0, %0, %1\n\tadd %0, %0, %1\n\tadd %0, %0, %1\n\tadd %0, %0, %1\n\t"
        "add %0, %0, %1\n\tadd %0, %0, %1\n\tadd %0, %0, %1\n\tadd %0, %0, %1"
        : "+r"(chain)
        : "r"(one));
#endif
  }
  const std::chrono::duration<double> seconds = std::chrono::steady_clock::now() - start;
  std::printf("%.2f\n", static_cast<double>(rounds * additions_per_round) / seconds.count() / 1e9);
  return chain == rounds * additions_per_round ? 0 : 1;
#else
  std::fputs("clock_speed: only for x86-64 and aarch64\n", stderr);
  return 1;
#endif
}
