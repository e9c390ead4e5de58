// A scriptable processor whose time-stamp counter runs at a chosen rate on the
// fake kernel's virtual clock, and whose cores run chains of dependent
// additions at a scripted clock.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "platform/fake/fake_kernel.h"
#include "platform/processor.h"

namespace platform::fake {

class FakeProcessor final : public ProcessorInstructions {
 public:
  explicit FakeProcessor(FakeKernel& clock) : clock_(clock) {}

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
  // in place of the scripted core's model. It is asked once a measurement
  // (a measurement starts by asking for the processor it runs on, so once
  // for each GetCurrentProcessorNumber) and the chains then take no virtual
  // time, though they count as the thread's processor time.
  std::function<long double()> coreClockSource;

  // The scripted cores. Each runs at `coreClockMHz` unless `coreClock` is
  // set, which gives the clock of a processor at a moment of virtual time
  // (nanoseconds since the start); a clock of 0 or less runs no chain.
  long double coreClockMHz = 450.0L;
  std::function<long double(DWORD processor, std::int64_t nanoseconds)> coreClock;
  // Virtual time a chain loses besides its cycles, as when another thread or
  // an interrupt takes the core during it; given the chain's number, counted
  // from 0 over the machine's life. The thread's processor time does not
  // grow by it, so GetThreadTimes shows the chain was preempted.
  std::function<std::int64_t(int chain)> preemption;
  // Where the scheduler tries to move the thread just before a chain, given
  // the chain's number; the move happens only where the thread's mask allows.
  std::function<std::optional<DWORD>(int chain)> migration;
  // The processor each chain ran on, in the order run.
  std::vector<DWORD> chainProcessors;

  int cpuidCount = 0;
  int rdtscCount = 0;

  CpuidResult CPUID(DWORD leaf) override;
  std::uint64_t RDTSC() override;
  // The chain's cycles at the scripted clock, plus any preemption; the
  // virtual clock advances by as much.
  long double TimeAdditionChain(DWORD additions) override;

 private:
  long double SourcedChain(DWORD additions);

  FakeKernel& clock_;
  int sourcedAt_ = -1;  // the processor-number read the sourced clock was asked at
  long double sourcedMHz_ = 0;
};

}  // namespace platform::fake
