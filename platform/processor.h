// The processor instructions the component executes directly.
#pragma once

#include <cstdint>

#include "platform/machine.h"
#include "platform/win32_types.h"

namespace platform {

// The four registers CPUID leaves behind.
struct CpuidResult {
  DWORD eax = 0;
  DWORD ebx = 0;
  DWORD ecx = 0;
  DWORD edx = 0;
};

// Bit 4 of the standard feature flags (EDX of leaf 1): time-stamp counter present.
inline constexpr DWORD CPUID_FEATURE_TSC = 1u << 4;

// Bit 8 of the advanced power-management flags (EDX of leaf 0x80000007): the
// time-stamp counter runs at a constant rate, whatever the cores' clock.
inline constexpr DWORD CPUID_FEATURE_INVARIANT_TSC = 1u << 8;

class ProcessorInstructions {
 public:
  virtual ~ProcessorInstructions() = default;

  // CPUID for `leaf`; all zero when the processor does not answer that leaf.
  virtual CpuidResult CPUID(DWORD leaf) = 0;
  // The 64-bit time-stamp counter, both halves from one reading; 0 on a
  // processor without one, where the instruction does not exist.
  virtual std::uint64_t RDTSC() = 0;

  // Runs a chain of `additions` dependent integer additions, each waiting for
  // the result of the one before, so that each takes exactly one core cycle
  // (the latency of a dependent add on every x86 core since the mid-1990s),
  // and returns how many nanoseconds the chain took on the monotonic clock,
  // read right before and after it (the reads' own cost taken off). Timed
  // without the time-stamp counter, it works where there is none; 0 where
  // the chain cannot be run or timed, as by a service that does not
  // implement it.
  virtual long double TimeAdditionChain(DWORD additions) {
    (void)additions;
    return 0;
  }
};

inline ProcessorInstructions& Processor() { return *CurrentMachine().processor; }

inline CpuidResult CPUID(DWORD leaf) { return Processor().CPUID(leaf); }
inline std::uint64_t RDTSC() { return Processor().RDTSC(); }
inline long double TimeAdditionChain(DWORD additions) { return Processor().TimeAdditionChain(additions); }

}  // namespace platform
