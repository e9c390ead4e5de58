#include "platform/fake/fake_processor.h"

#include <cmath>

namespace platform::fake {

CpuidResult FakeProcessor::CPUID(DWORD leaf) {
  ++cpuidCount;
  CpuidResult r;
  if (leaf == 0) r.eax = 1;  // highest standard leaf
  if (leaf == 1 && hasTimeStampCounter) r.edx = CPUID_FEATURE_TSC;
  if (leaf == 0x8000'0000u) r.eax = 0x8000'0007u;  // highest extended leaf
  if (leaf == 0x8000'0007u && constantRateCounter) r.edx = CPUID_FEATURE_INVARIANT_TSC;
  return r;
}

std::uint64_t FakeProcessor::RDTSC() {
  ++rdtscCount;
  if (!hasTimeStampCounter) return 0;  // as the host answers without a counter
  if (stampSource) return stampSource();
  const long double elapsed = static_cast<long double>(clock_.nowNanoseconds) / 1e9L;
  return stampAtStart + static_cast<std::uint64_t>(std::llroundl(elapsed * stampsPerSecond));
}

}  // namespace platform::fake
