#include "tools/machine_facts.h"

#include <map>

#include "platform/host/facts/processor_clocks.h"
#include "platform/processor.h"
#include "platform/system.h"
#include "sysinfo/brisel_sys_info.h"

namespace report {
namespace {

using namespace platform;

bool HasAnyFigure(const ProcessorClockFacts& p) {
  return p.coreClockMHz || p.coreClockUnmeasured || p.kernelCurrentKHz || p.kernelMinimumKHz || p.kernelMaximumKHz || p.kernelBaseKHz ||
         p.governor || p.kernelDriver || p.coreThrottleEvents || p.packageThrottleEvents;
}

}  // namespace

MachineFacts CollectMachineFacts(const sysinfo::TBriselSysInfo& component) {
  return CollectMachineFacts(component, platform::host::SourceRoot());
}

MachineFacts CollectMachineFacts(const sysinfo::TBriselSysInfo& component, const platform::host::SourceRoot& root) {
  return CollectMachineFacts(component, MeasureInTurn(ProcessProcessors()), root);
}

MachineFacts CollectMachineFacts(const sysinfo::TBriselSysInfo& component, const std::vector<CoreClockReading>& clocks) {
  return CollectMachineFacts(component, clocks, platform::host::SourceRoot());
}

MachineFacts CollectMachineFacts(const sysinfo::TBriselSysInfo& component, const std::vector<CoreClockReading>& clocks,
                                 const platform::host::SourceRoot& root) {
  MachineFacts facts;
  // The counter's facts only where there is a counter; its rate is what the
  // snapshot's one-second calibration counted.
  if ((CPUID(1).edx & CPUID_FEATURE_TSC) != 0) {
    if (component.CycleSpan().Difference > 0) facts.counterRateHz = static_cast<double>(component.CycleSpan().Difference);
    facts.counterConstantRate = component.CounterRunsAtConstantRate();
  }

  std::map<unsigned, ProcessorClockFacts> processors;
  for (const CoreClockReading& clock : clocks) {
    processors[clock.cpu].coreClockMHz = clock.megahertz;
    processors[clock.cpu].coreClockUnmeasured = clock.unmeasured;
  }
  for (const platform::host::ProcessorFrequency& kernel : platform::host::ReadProcessorFrequencies(root)) {
    ProcessorClockFacts& p = processors[kernel.cpu];
    p.kernelCurrentKHz = kernel.currentKHz;
    p.kernelMinimumKHz = kernel.minimumKHz;
    p.kernelMaximumKHz = kernel.maximumKHz;
    p.kernelBaseKHz = kernel.baseKHz;
    p.governor = kernel.governor;
    p.kernelDriver = kernel.driver;
    p.coreThrottleEvents = kernel.coreThrottleCount;
    p.packageThrottleEvents = kernel.packageThrottleCount;
  }
  for (auto& [cpu, p] : processors) {
    p.cpu = cpu;
    if (HasAnyFigure(p)) facts.processors.push_back(p);
  }

  MEMORYSTATUSEX status{};
  status.dwLength = sizeof status;
  if (GlobalMemoryStatusEx(&status) != 0) {
    facts.memory = MemoryFacts{status.ullTotalPhys,     status.ullAvailPhys,    status.ullTotalPageFile,
                               status.ullAvailPageFile, status.ullTotalVirtual, status.ullAvailVirtual};
  }
  return facts;
}

}  // namespace report
