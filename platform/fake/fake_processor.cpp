#include "platform/fake/fake_processor.h"

#include <cmath>

namespace platform::fake {
namespace {

// Virtual time the scripted clock is followed in within a chain.
constexpr long double kStepNanoseconds = 10.0L;

}  // namespace

CpuidResult FakeProcessor::CPUID(DWORD leaf) {
  const auto lock = clock_.Hold();
  ++cpuidCount;
  CpuidResult r;
  if (leaf == 0) r.eax = 1;  // highest standard leaf
  if (leaf == 1 && hasTimeStampCounter) r.edx = CPUID_FEATURE_TSC;
  if (leaf == 0x8000'0000u) r.eax = 0x8000'0007u;  // highest extended leaf
  if (leaf == 0x8000'0007u && constantRateCounter) r.edx = CPUID_FEATURE_INVARIANT_TSC;
  return r;
}

std::uint64_t FakeProcessor::RDTSC() {
  const auto lock = clock_.Hold();
  ++rdtscCount;
  if (!hasTimeStampCounter) return 0;  // as the host answers without a counter
  if (stampSource) return stampSource();
  const long double elapsed = static_cast<long double>(clock_.Caller().nowNanoseconds) / 1e9L;
  return stampAtStart + static_cast<std::uint64_t>(std::llroundl(elapsed * stampsPerSecond));
}

long double FakeProcessor::SourcedChain(DWORD additions) {
  if (sourcedAt_ != clock_.processorNumberReads) {
    sourcedMHz_ = coreClockSource();
    sourcedAt_ = clock_.processorNumberReads;
  }
  if (!(sourcedMHz_ > 0)) return 0;
  // The measurement's figure is the additions over the nanoseconds, times
  // 1,000: the duration is chosen so that this gives the sourced figure to
  // the last bit, where the rounding of the division would not.
  const long double cycles = static_cast<long double>(additions) * 1000.0L;
  long double nanoseconds = cycles / sourcedMHz_;
  for (int step = 0; step < 8 && cycles / nanoseconds != sourcedMHz_; ++step) {
    nanoseconds = std::nextafter(nanoseconds, cycles / nanoseconds > sourcedMHz_ ? HUGE_VALL : 0.0L);
  }
  // The virtual clock stands still, but the thread ran the chain.
  clock_.Caller().threadNanoseconds += std::llroundl(nanoseconds);
  return nanoseconds;
}

long double FakeProcessor::TimeAdditionChain(DWORD additions) {
  const auto lock = clock_.Hold();
  if (coreClockSource) return SourcedChain(additions);
  const int chain = static_cast<int>(chainProcessors.size());
  if (migration) {
    if (const auto target = migration(chain)) clock_.Migrate(*target);
  }
  const FakeKernel::ThreadState caller = clock_.Caller();
  const DWORD processor = caller.currentProcessor;
  chainProcessors.push_back(processor);

  long double elapsed = 0;
  if (!coreClock) {
    if (!(coreClockMHz > 0)) return 0;
    elapsed = static_cast<long double>(additions) * 1000.0L / coreClockMHz;
  } else {
    // Follows the clock in short steps: cycles per nanosecond are MHz / 1,000.
    long double remaining = additions;
    const auto start = static_cast<long double>(caller.nowNanoseconds);
    while (remaining > 0) {
      const long double megahertz = coreClock(processor, std::llroundl(start + elapsed));
      if (!(megahertz > 0)) return 0;
      const long double perStep = megahertz / 1000.0L * kStepNanoseconds;
      if (perStep >= remaining) {
        elapsed += remaining / perStep * kStepNanoseconds;
        remaining = 0;
      } else {
        elapsed += kStepNanoseconds;
        remaining -= perStep;
      }
    }
  }
  // The thread runs the chain's cycles; time lost to preemption passes on
  // the clock without it.
  caller.threadNanoseconds += std::llroundl(elapsed);
  if (preemption) elapsed += static_cast<long double>(preemption(chain));
  caller.nowNanoseconds += std::llroundl(elapsed);
  return elapsed;
}

}  // namespace platform::fake
