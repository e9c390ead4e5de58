#include "platform/host/facts/processor_clocks.h"

#include <algorithm>
#include <string_view>
#include <utility>

#include "platform/host/facts/proc_text.h"

namespace platform::host {
namespace {

constexpr std::string_view kProcessors = "/sys/devices/system/cpu/";

// The number of a processor directory ("cpu12"); nothing for the others
// ("cpufreq", "cpuidle").
std::optional<unsigned> ProcessorNumberOf(std::string_view name) {
  if (!name.starts_with("cpu")) return std::nullopt;
  const auto number = WholeNumber(name.substr(3));
  if (!number || *number > 0xFFFF'FFFFu) return std::nullopt;
  return static_cast<unsigned>(*number);
}

// A fact of one file: its value where the file reads as one, from that file;
// else missing, and why.
template <typename T>
Fact<T> FactOf(const SourceRoot& root, const std::string& path, std::optional<T> value) {
  return value ? Fact<T>::Found(std::move(*value), path) : Fact<T>::Missing(root.WhyUnread(path));
}

Fact<std::uint64_t> NumberIn(const SourceRoot& root, const std::string& path) {
  const auto line = root.ReadLine(path);
  return FactOf(root, path, line ? WholeNumber(*line) : std::nullopt);
}

// A one-word name such as a governor's: printable characters without
// blanks; anything else is no such name.
Fact<std::string> NameIn(const SourceRoot& root, const std::string& path) {
  auto line = root.ReadLine(path);
  const bool plain = line && !line->empty() && line->size() <= 64 &&
                     std::all_of(line->begin(), line->end(), [](char c) { return c > ' ' && c < 0x7F; });
  return FactOf(root, path, plain ? std::move(line) : std::nullopt);
}

// "1" or "0"; anything else is no such state.
Fact<bool> StateIn(const SourceRoot& root, const std::string& path) {
  const auto line = root.ReadLine(path);
  const bool plain = line && (*line == "0" || *line == "1");
  return FactOf(root, path, plain ? std::optional<bool>(*line == "1") : std::nullopt);
}

}  // namespace

std::vector<ProcessorClocks> ReadProcessorClocks(const SourceRoot& root) {
  std::vector<ProcessorClocks> processors;
  for (const std::string& name : root.List(kProcessors)) {
    const auto cpu = ProcessorNumberOf(name);
    if (!cpu) continue;
    const std::string base = std::string(kProcessors) + name;
    ProcessorClocks p;
    p.cpu = *cpu;
    p.online = StateIn(root, base + "/online");
    p.currentKHz = NumberIn(root, base + "/cpufreq/scaling_cur_freq");
    p.minimumKHz = NumberIn(root, base + "/cpufreq/scaling_min_freq");
    p.maximumKHz = NumberIn(root, base + "/cpufreq/scaling_max_freq");
    p.baseKHz = NumberIn(root, base + "/cpufreq/base_frequency");
    p.hardwareMinimumKHz = NumberIn(root, base + "/cpufreq/cpuinfo_min_freq");
    p.hardwareMaximumKHz = NumberIn(root, base + "/cpufreq/cpuinfo_max_freq");
    p.governor = NameIn(root, base + "/cpufreq/scaling_governor");
    p.driver = NameIn(root, base + "/cpufreq/scaling_driver");
    p.coreThrottleCount = NumberIn(root, base + "/thermal_throttle/core_throttle_count");
    p.packageThrottleCount = NumberIn(root, base + "/thermal_throttle/package_throttle_count");
    p.packageId = NumberIn(root, base + "/topology/physical_package_id");
    p.coreId = NumberIn(root, base + "/topology/core_id");
    processors.push_back(std::move(p));
  }
  // The listing is sorted by name, which puts cpu10 before cpu2.
  std::sort(processors.begin(), processors.end(), [](const auto& a, const auto& b) { return a.cpu < b.cpu; });
  return processors;
}

}  // namespace platform::host
