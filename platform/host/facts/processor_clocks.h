// The kernel's own figures for each processor's clock: what its cpufreq
// driver reports (current, lowest and highest clock it may set, the
// hardware's own lowest and highest, the base clock where the driver knows
// one, the governor), how often the processor was slowed down for heat (the
// thermal-throttle event counts) and which core and package it is, which
// those counts belong to. Read from sysfs below a
// source root, so that recorded trees of other machines can be read; a
// figure whose file is missing or holds anything but its one value is
// absent, never made up.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/host/facts/source_root.h"

namespace platform::host {

struct ProcessorFrequency {
  unsigned cpu = 0;  // the kernel's number, from /sys/devices/system/cpu/cpuN
  // cpufreq/: scaling_cur_freq, scaling_min_freq, scaling_max_freq and
  // base_frequency, in kHz as the kernel gives them.
  std::optional<std::uint64_t> currentKHz;
  std::optional<std::uint64_t> minimumKHz;
  std::optional<std::uint64_t> maximumKHz;
  std::optional<std::uint64_t> baseKHz;
  // cpuinfo_min_freq and cpuinfo_max_freq: the hardware's limits, in kHz.
  std::optional<std::uint64_t> hardwareMinimumKHz;
  std::optional<std::uint64_t> hardwareMaximumKHz;
  std::optional<std::string> governor;  // scaling_governor, "powersave"
  std::optional<std::string> driver;    // scaling_driver, "intel_pstate"
  // thermal_throttle/: core_throttle_count and package_throttle_count.
  std::optional<std::uint64_t> coreThrottleCount;
  std::optional<std::uint64_t> packageThrottleCount;
  // topology/: physical_package_id and core_id. Processors of one core
  // share its core count; processors of one package share its package
  // count.
  std::optional<std::uint64_t> packageId;
  std::optional<std::uint64_t> coreId;
};

// Every processor directory the kernel lists, in the kernel's order, with
// what it has of these figures (none at all in most virtual machines and
// containers).
std::vector<ProcessorFrequency> ReadProcessorFrequencies(const SourceRoot& root);

}  // namespace platform::host
