#include "platform/host/host_services.h"

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#include <x86intrin.h>
#define VELMAR_HAVE_X86 1
#endif

namespace platform {
namespace {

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
};

}  // namespace

ProcessorInstructions& HostProcessor() {
  static HostProcessorInstructions instructions;
  return instructions;
}

}  // namespace platform
