// The kernel's memory figures, as /proc/meminfo lists them.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "platform/host/facts/source_root.h"

namespace platform::host {

// The figures the memory status is built from, in bytes; a figure the text
// does not hold is absent.
struct MemInfo {
  std::optional<std::uint64_t> memTotal;      // physical memory the kernel manages
  std::optional<std::uint64_t> memAvailable;  // what can be given to programs without swapping
  std::optional<std::uint64_t> swapTotal;
  std::optional<std::uint64_t> commitLimit;   // the limit the kernel enforces under strict overcommit
  std::optional<std::uint64_t> committedAs;   // memory promised to all processes: the commit charge
};

// Lines "Name:   1234 kB". A line that is malformed, too large for 64 bits
// or cut short (the kernel ends every figure with its unit) gives nothing;
// of a name listed twice the first well-formed line counts.
MemInfo ParseMemInfo(std::string_view text);

MemInfo ReadMemInfo(const SourceRoot& root);

// How the kernel treats promises of memory, /proc/sys/vm/overcommit_memory.
enum class OvercommitMode { kHeuristic, kAlways, kStrict };

// The mode a text names; the kernel's default, heuristic, when it names none.
OvercommitMode ParseOvercommitMode(std::string_view text);

OvercommitMode ReadOvercommitMode(const SourceRoot& root);

}  // namespace platform::host
