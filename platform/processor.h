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
};

inline ProcessorInstructions& Processor() { return *CurrentMachine().processor; }

inline CpuidResult CPUID(DWORD leaf) { return Processor().CPUID(leaf); }
inline std::uint64_t RDTSC() { return Processor().RDTSC(); }

}  // namespace platform
