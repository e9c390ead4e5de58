/*
 * Merges measured core clocks with the kernel's clock and throttle figures, joining them by
 * processor number, and adds the counter's rate, memory and times. The shorter overload measures
 * the clocks first and hands them to the longer one, which does all the merging. A source that
 * gives nothing leaves its field absent and the rest still gets filled.
 */
#include "tools/machine_facts.h"

#include <time.h>

#include <map>

#include "platform/host/facts/boot_time.h"
#include "platform/host/facts/processor_clocks.h"
#include "platform/processor.h"
#include "platform/system.h"
#include "sysinfo/brisel_sys_info.h"

namespace report {
namespace {

using namespace platform;

// Tests presence, not value, so a throttle count of 0 is a figure. The package and core numbers
// are left out: they alone do not earn a processor a place in the result.
bool HasAnyFigure(const ProcessorClockFacts& p) {
  return p.coreClockMHz || p.coreClockUnmeasured || p.kernelCurrentKHz || p.kernelMinimumKHz || p.kernelMaximumKHz ||
         p.kernelBaseKHz || p.hardwareMinimumKHz || p.hardwareMaximumKHz || p.governor || p.kernelDriver ||
         p.coreThrottleEvents || p.packageThrottleEvents;
}

}  // namespace

MachineFacts CollectMachineFacts(const sysinfo::TBriselSysInfo& component,
                                 const platform::host::RenderedFacts& rendered,
                                 const platform::host::SourceRoot& root) {
  return CollectMachineFacts(component, MeasureInTurn(ProcessProcessors()), rendered, root);
}

MachineFacts CollectMachineFacts(const sysinfo::TBriselSysInfo& component, const std::vector<CoreClockReading>& clocks,
                                 const platform::host::RenderedFacts& rendered,
                                 const platform::host::SourceRoot& root) {
  MachineFacts facts;
  // The counter's facts only where there is a counter; its rate is what the
  // snapshot's one-second calibration counted.
  if ((CPUID(1).edx & CPUID_FEATURE_TSC) != 0) {
    // A span of zero or less leaves the rate absent, yet the constant-rate answer below is still
    // given.
    if (component.CycleSpan().Difference > 0) facts.counterRateHz = static_cast<double>(component.CycleSpan().Difference);
    facts.counterConstantRate = component.CounterRunsAtConstantRate();
  }

  // Ordered by key, so processors come out by ascending number whichever source named them first;
  // indexing creates a record on first mention.
  std::map<unsigned, ProcessorClockFacts> processors;
  for (const CoreClockReading& clock : clocks) {
    processors[clock.cpu].coreClockMHz = clock.megahertz;
    processors[clock.cpu].coreClockUnmeasured = clock.unmeasured;
  }
  for (const platform::host::ProcessorClocks& kernel : platform::host::ReadProcessorClocks(root)) {
    ProcessorClockFacts& p = processors[kernel.cpu];
    p.kernelCurrentKHz = kernel.currentKHz.value;
    p.kernelMinimumKHz = kernel.minimumKHz.value;
    p.kernelMaximumKHz = kernel.maximumKHz.value;
    p.kernelBaseKHz = kernel.baseKHz.value;
    p.hardwareMinimumKHz = kernel.hardwareMinimumKHz.value;
    p.hardwareMaximumKHz = kernel.hardwareMaximumKHz.value;
    p.governor = kernel.governor.value;
    p.kernelDriver = kernel.driver.value;
    p.coreThrottleEvents = kernel.coreThrottleCount.value;
    p.packageThrottleEvents = kernel.packageThrottleCount.value;
    p.packageId = kernel.packageId.value;
    p.coreId = kernel.coreId.value;
  }
  for (auto& [cpu, p] : processors) {
    p.cpu = cpu;
    if (HasAnyFigure(p)) facts.processors.push_back(p);
  }

  facts.memory = rendered.memory;
  facts.bootTimeSeconds = platform::host::ReadBootTime(root);
  // The integer division drops what is below a millisecond: 987,654,321 ns becomes 987, then 0.987
  // s. If the clock call fails, the time stays absent.
  if (timespec now{}; clock_gettime(CLOCK_REALTIME, &now) == 0)
    facts.readingTimeSeconds = static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec / 1'000'000) / 1e3;
  return facts;
}

}  // namespace report
