// A scriptable processor whose time-stamp counter runs at a chosen rate on the
// fake kernel's virtual clock.
#pragma once

#include <cstdint>
#include <functional>

#include "platform/fake/fake_kernel.h"
#include "platform/processor.h"

namespace platform::fake {

class FakeProcessor final : public ProcessorInstructions {
 public:
  explicit FakeProcessor(const FakeKernel& clock) : clock_(clock) {}

  // Leaf 1 reports the time-stamp counter when set.
  bool hasTimeStampCounter = true;
  // Counter ticks per second of virtual time.
  long double stampsPerSecond = 450'000'000.0L;
  // Counter value at virtual time 0.
  std::uint64_t stampAtStart = 0;
  // When set, replaces the rate model: each RDTSC returns what it gives.
  std::function<std::uint64_t()> stampSource;

  // Leaf 0x80000007 reports a counter that runs at a constant rate when set.
  bool constantRateCounter = false;
  // When set, every core-clock measurement gives what it returns, in MHz,
  // in place of the scripted core's model.
  std::function<long double()> coreClockSource;

  int cpuidCount = 0;
  int rdtscCount = 0;

  CpuidResult CPUID(DWORD leaf) override;
  std::uint64_t RDTSC() override;

 private:
  const FakeKernel& clock_;
};

}  // namespace platform::fake
