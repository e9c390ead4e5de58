// The kernel's own figures for each processor's clock: what its cpufreq
// driver reports (current, lowest and highest clock it may set, the
// hardware's own lowest and highest, the base clock where the driver knows
// one, the governor), how often the processor was slowed down for heat (the
// thermal-throttle event counts) and which core and package it is, which
// those counts belong to. Read from sysfs below a
// source root, so that recorded trees of other machines can be read; a
// figure whose file is missing or holds anything but its one value is
// absent, never made up, and says why.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/host/facts/fact.h"
#include "platform/host/facts/source_root.h"

namespace platform::host {

struct ProcessorClocks {
  unsigned cpu = 0;  // the kernel's number, from /sys/devices/system/cpu/cpuN
  // online: false for a processor taken offline. A processor that cannot be
  // taken offline (cpu0 on most machines) has no such file and runs.
  Fact<bool> online;
  // cpufreq/: scaling_cur_freq, scaling_min_freq, scaling_max_freq and
  // base_frequency, in kHz as the kernel gives them.
  Fact<std::uint64_t> currentKHz;
  Fact<std::uint64_t> minimumKHz;
  Fact<std::uint64_t> maximumKHz;
  Fact<std::uint64_t> baseKHz;
  // cpuinfo_min_freq and cpuinfo_max_freq: the hardware's limits, in kHz.
  Fact<std::uint64_t> hardwareMinimumKHz;
  Fact<std::uint64_t> hardwareMaximumKHz;
  Fact<std::string> governor;  // scaling_governor, "powersave"
  Fact<std::string> driver;    // scaling_driver, "intel_pstate"
  // thermal_throttle/: core_throttle_count and package_throttle_count.
  Fact<std::uint64_t> coreThrottleCount;
  Fact<std::uint64_t> packageThrottleCount;
  // topology/: physical_package_id and core_id. Processors of one core
  // share its core count; processors of one package share its package
  // count.
  Fact<std::uint64_t> packageId;
  Fact<std::uint64_t> coreId;
};

// Every processor directory the kernel lists, in the kernel's order, with
// what it has of these figures (none at all in most virtual machines and
// containers).
std::vector<ProcessorClocks> ReadProcessorClocks(const SourceRoot& root);

}  // namespace platform::host
