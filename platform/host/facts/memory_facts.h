// The machine's memory as Linux reports it, in full bytes: the one record
// of memory that the system service renders into the platform's memory
// status (32-bit and 64-bit) and that the report and the metrics read.
#pragma once

#include <cstdint>
#include <optional>

#include "platform/host/facts/fact.h"
#include "platform/host/facts/source_root.h"

namespace platform::host {

struct MemoryFacts {
  // In-use share of physical memory, percent: (MemTotal - MemAvailable) *
  // 100 / MemTotal.
  Fact<std::uint32_t> load;
  // /proc/meminfo MemTotal and MemAvailable.
  Fact<std::uint64_t> totalPhysical;
  Fact<std::uint64_t> availablePhysical;
  // What memory may be promised: CommitLimit under strict overcommit, else
  // MemTotal + SwapTotal; available is that less Committed_AS.
  Fact<std::uint64_t> totalPageFile;
  Fact<std::uint64_t> availablePageFile;
  // The process's usable user address space, within its address-space
  // limit; available is that less what it has mapped (VmSize).
  Fact<std::uint64_t> totalVirtual;
  Fact<std::uint64_t> availableVirtual;
};

// The memory of the machine below `root`, with the end of the process's
// user part as ReadUserSpaceEnd gives it (costly to read, so the caller
// keeps it). A figure without a source is missing, with the reason.
MemoryFacts ReadMemoryFacts(const SourceRoot& root, std::optional<std::uint64_t> userSpaceEnd);

}  // namespace platform::host
