// An independent measure of a core's clock: a chain of dependent integer
// multiplications, each waiting for the one before, three core cycles apiece
// on every x86 core of the last fifteen years (Intel since Nehalem, AMD since
// K10), timed against the steady clock. It shares nothing with the
// component's chain of additions but the idea, so a fault in either shows as
// a disagreement.
#pragma once

#include <sched.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <optional>

namespace velmar::testing {

inline constexpr int kMultiplicationLatency = 3;

// `passes` times 32 dependent multiplications; 0 where there is no such chain.
inline double MultiplicationChainNanoseconds(std::uint64_t passes) {
#ifdef __x86_64__
  std::uint64_t value = 1;
  const std::uint64_t factor = 3;
  const auto start = std::chrono::steady_clock::now();
  __asm__ volatile(
      "1:\n\t"
      ".rept 32\n\t"
      "imulq %2, %0\n\t"
      ".endr\n\t"
      "decq %1\n\t"
      "jnz 1b"
      : "+r"(value), "+r"(passes)
      : "r"(factor)
      : "cc");
  return std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count();
#else
  (void)passes;
  return 0;
#endif
}

// The calling thread's core clock in MHz: the fastest of `chains` chains of
// 32,768 multiplications (about 30 µs at 3 GHz each).
inline double MultiplicationChainMHz(int chains) {
  constexpr std::uint64_t kPasses = 1024;
  double fastest = 0;
  for (int i = 0; i < chains; ++i) {
    const double nanoseconds = MultiplicationChainNanoseconds(kPasses);
    if (nanoseconds > 0 && (fastest == 0 || nanoseconds < fastest)) fastest = nanoseconds;
  }
  if (fastest == 0) return 0;
  return static_cast<double>(kPasses * 32 * kMultiplicationLatency) / fastest * 1000.0;
}

// The same on processor `cpu`, the thread pinned there for it and given back
// its processors afterwards; nothing where it may not run there.
inline std::optional<double> MultiplicationChainMHzOn(unsigned cpu, int chains) {
  cpu_set_t before;
  if (sched_getaffinity(0, sizeof before, &before) != 0 || !CPU_ISSET(cpu, &before)) return std::nullopt;
  cpu_set_t only;
  CPU_ZERO(&only);
  CPU_SET(cpu, &only);
  if (sched_setaffinity(0, sizeof only, &only) != 0) return std::nullopt;
  const double megahertz = MultiplicationChainMHz(chains);
  sched_setaffinity(0, sizeof before, &before);
  return megahertz;
}

}  // namespace velmar::testing
