#include <time.h>

#include <algorithm>
#include <cstdint>

#include "platform/host/host_services.h"

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#include <x86intrin.h>
#define VELMAR_HAVE_X86 1
#endif

namespace platform {
namespace {

#ifdef __x86_64__
std::int64_t MonotonicNanoseconds() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return std::int64_t{ts.tv_sec} * 1'000'000'000 + ts.tv_nsec;
}

// What two back-to-back reads of the monotonic clock cost, the least of a
// few tries, measured once: it is taken off every chain's time.
std::int64_t ClockReadCost() {
  static const std::int64_t cost = [] {
    std::int64_t least = INT64_MAX;
    for (int i = 0; i < 16; ++i) {
      const std::int64_t a = MonotonicNanoseconds();
      const std::int64_t b = MonotonicNanoseconds();
      least = std::min(least, b - a);
    }
    return std::max<std::int64_t>(least, 0);
  }();
  return cost;
}

// Additions in one pass of the loop below; the loop's own counter and branch
// run beside the chain on other ports and do not lengthen it.
constexpr DWORD kAdditionsPerPass = 64;

// `passes` times 64 additions, each to the result of the one before.
void RunAdditionChain(std::uint64_t passes) {
  std::uint64_t value = 0;
  __asm__ volatile(
      "1:\n\t"
      ".rept 64\n\t"
      "addq $1, %0\n\t"
      ".endr\n\t"
      "decq %1\n\t"
      "jnz 1b"
      : "+r"(value), "+r"(passes)
      :
      : "cc");
}
#endif

class HostProcessorInstructions final : public ProcessorInstructions {
 public:
  CpuidResult CPUID(DWORD leaf) override {
    CpuidResult r;
#ifdef VELMAR_HAVE_X86
    // The highest leaves are constants of the processor, asked once: under
    // virtualisation every CPUID traps to the hypervisor, and the tick-rate
    // span ends with one.
    static const unsigned highestStandard = __get_cpuid_max(0, nullptr);
    static const unsigned highestExtended = __get_cpuid_max(0x8000'0000u, nullptr);
    const unsigned highest = leaf >= 0x8000'0000u ? highestExtended : highestStandard;
    if (highest != 0 && leaf <= highest) {
      unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
      __cpuid(leaf, eax, ebx, ecx, edx);
      r = {eax, ebx, ecx, edx};
    }
#else
    (void)leaf;  // no CPUID on this processor: it reports no features at all
#endif
    return r;
  }

  std::uint64_t RDTSC() override {
#ifdef VELMAR_HAVE_X86
    // Executing it without a counter would fault; whether there is one is a
    // constant of the processor.
    static const bool hasCounter = (CPUID(1).edx & CPUID_FEATURE_TSC) != 0;
    return hasCounter ? __rdtsc() : 0;
#else
    return 0;  // no time-stamp counter on this processor
#endif
  }

  long double TimeAdditionChain(DWORD additions) override {
#ifdef __x86_64__
    const std::uint64_t passes = std::max<DWORD>(additions / kAdditionsPerPass, 1);
    const std::int64_t cost = ClockReadCost();
    // The clock's reads wait for the instructions before them to finish, so
    // the second one comes after the chain's last addition.
    const std::int64_t start = MonotonicNanoseconds();
    RunAdditionChain(passes);
    const std::int64_t stop = MonotonicNanoseconds();
    const std::int64_t elapsed = stop - start - cost;
    if (elapsed <= 0) return 0;
    // A whole number of passes ran: the time is scaled to the additions asked.
    return static_cast<long double>(elapsed) * additions / static_cast<long double>(passes * kAdditionsPerPass);
#else
    (void)additions;
    return 0;  // no chain of known latency on this processor
#endif
  }
};

}  // namespace

ProcessorInstructions& HostProcessor() {
  static HostProcessorInstructions instructions;
  return instructions;
}

}  // namespace platform
