#include "platform/host/facts/meminfo.h"

#include "platform/host/facts/proc_text.h"

namespace platform::host {

MemInfo ParseMemInfo(std::string_view text) {
  MemInfo info;
  const struct {
    std::string_view name;
    std::optional<std::uint64_t> MemInfo::*figure;
  } kFigures[] = {
      {"MemTotal", &MemInfo::memTotal},       {"MemAvailable", &MemInfo::memAvailable},
      {"SwapTotal", &MemInfo::swapTotal},     {"CommitLimit", &MemInfo::commitLimit},
      {"Committed_AS", &MemInfo::committedAs},
  };
  // A line of the name whose figure does not read leaves the next one of
  // that name to answer.
  for (const auto& [name, figure] : kFigures) {
    FindLine(text, [&, name = name, figure = figure](std::string_view line) {
      const std::size_t colon = line.find(':');
      if (colon == std::string_view::npos || line.substr(0, colon) != name) return false;
      info.*figure = KilobytesOf(line.substr(colon + 1));
      return (info.*figure).has_value();
    });
  }
  return info;
}

MemInfo ReadMemInfo(const SourceRoot& root) {
  const auto text = root.ReadFile("/proc/meminfo", 64 * 1024);
  return text ? ParseMemInfo(*text) : MemInfo{};
}

OvercommitMode ParseOvercommitMode(std::string_view text) {
  text = FirstLine(text);
  if (text == "1") return OvercommitMode::kAlways;
  if (text == "2") return OvercommitMode::kStrict;
  return OvercommitMode::kHeuristic;
}

OvercommitMode ReadOvercommitMode(const SourceRoot& root) {
  const auto text = root.ReadFile("/proc/sys/vm/overcommit_memory", 64);
  return text ? ParseOvercommitMode(*text) : OvercommitMode::kHeuristic;
}

}  // namespace platform::host
