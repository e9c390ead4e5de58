#include "platform/host/facts/boot_time.h"

#include "platform/host/facts/proc_text.h"

namespace platform::host {

std::optional<std::uint64_t> ReadBootTime(const SourceRoot& root) {
  const auto stat = root.ReadFile("/proc/stat");
  if (!stat) return std::nullopt;
  const auto line = LineStartingWith(*stat, "btime ");
  if (!line) return std::nullopt;
  return WholeNumber(TrimBlanks(line->substr(6)));
}

}  // namespace platform::host
