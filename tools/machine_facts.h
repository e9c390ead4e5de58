// Facts about the machine beyond the component's published properties: the
// clock each processor's cores really run at, the time-stamp counter's own
// rate, the kernel's clock and throttle figures, and memory in full 64-bit
// bytes. The report prints them after the published properties, apart from
// them; the metrics output exports them.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/host/facts/memory_facts.h"
#include "platform/host/facts/rendered_facts.h"
#include "platform/host/facts/source_root.h"
#include "tools/processor_survey.h"

namespace sysinfo {
class TBriselSysInfo;
}


namespace report {

// One processor, by the kernel's number for it. Every figure is absent where
// this machine has no source for it; none is ever made up.
struct ProcessorClockFacts {
  unsigned cpu = 0;
  // The clock this processor's core reaches while it runs the measurement,
  // in MHz, measured with the thread pinned to it.
  std::optional<double> coreClockMHz;
  // For a processor the process may run on that has no core clock, why.
  std::optional<std::string> coreClockUnmeasured;
  // The kernel's cpufreq figures, in kHz as the kernel gives them.
  std::optional<std::uint64_t> kernelCurrentKHz;
  std::optional<std::uint64_t> kernelMinimumKHz;
  std::optional<std::uint64_t> kernelMaximumKHz;
  std::optional<std::uint64_t> kernelBaseKHz;
  // The hardware's limits, as the kernel's cpufreq driver knows them.
  std::optional<std::uint64_t> hardwareMinimumKHz;
  std::optional<std::uint64_t> hardwareMaximumKHz;
  std::optional<std::string> governor;
  // Thermal-throttle events since the machine started: those of the
  // processor's core and of its package, which every processor of that
  // core or package shows alike.
  std::optional<std::uint64_t> coreThrottleEvents;
  std::optional<std::uint64_t> packageThrottleEvents;
  // The processor's package and its core within it, as the kernel numbers
  // them.
  std::optional<std::uint64_t> packageId;
  std::optional<std::uint64_t> coreId;
  // The cpufreq driver that gives the kernel's figures: "intel_pstate",
  // "acpi-cpufreq".
  std::optional<std::string> kernelDriver;
};

struct MachineFacts {
  // The time-stamp counter's rate in Hz, from the component's calibration.
  std::optional<double> counterRateHz;
  // Whether the counter runs at a constant rate, whatever the cores' clock.
  std::optional<bool> counterConstantRate;
  std::vector<ProcessorClockFacts> processors;  // in the kernel's order
  // Memory in bytes, with no 32-bit limit, as the snapshot's memory status
  // was rendered from it; a figure without a source is missing.
  std::optional<platform::host::MemoryFacts> memory;
  // When the machine started, in seconds since 1970 (UTC), as the kernel
  // keeps it.
  std::optional<std::uint64_t> bootTimeSeconds;
  // When these facts were read, in seconds since 1970 (UTC): what tells one
  // reading from the next where the same file is scraped many times.
  std::optional<double> readingTimeSeconds;
};

// Gathers the facts of the machine the component took its snapshot on, with
// what its host services rendered for it, measuring the core clock of every
// processor the process may run on in turn, under half a millisecond each.
// The kernel's clock figures are read below `root` (a recorded tree, or this
// machine).
MachineFacts CollectMachineFacts(const sysinfo::TBriselSysInfo& component,
                                 const platform::host::RenderedFacts& rendered,
                                 const platform::host::SourceRoot& root = platform::host::SourceRoot());
// The same with core clocks measured already, as by a ProcessorSurvey while
// the component calibrated.
MachineFacts CollectMachineFacts(const sysinfo::TBriselSysInfo& component, const std::vector<CoreClockReading>& clocks,
                                 const platform::host::RenderedFacts& rendered,
                                 const platform::host::SourceRoot& root = platform::host::SourceRoot());

}  // namespace report
