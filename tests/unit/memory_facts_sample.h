// Memory facts of a made-up machine for the report's tests: every figure
// known, from the files the host reads them from.
#pragma once

#include <cstdint>

#include "platform/host/facts/memory_facts.h"

namespace velmar::testing {

inline platform::host::MemoryFacts KnownMemory(std::uint64_t totalPhysical, std::uint64_t availablePhysical,
                                               std::uint64_t totalPageFile, std::uint64_t availablePageFile,
                                               std::uint64_t totalVirtual, std::uint64_t availableVirtual) {
  using Figure = platform::host::Fact<std::uint64_t>;
  platform::host::MemoryFacts memory;
  memory.totalPhysical = Figure::Found(totalPhysical, "/proc/meminfo");
  memory.availablePhysical = Figure::Found(availablePhysical, "/proc/meminfo");
  memory.totalPageFile = Figure::Found(totalPageFile, "/proc/meminfo");
  memory.availablePageFile = Figure::Found(availablePageFile, "/proc/meminfo");
  memory.totalVirtual = Figure::Found(totalVirtual, "/proc/self/status");
  memory.availableVirtual = Figure::Found(availableVirtual, "/proc/self/status");
  return memory;
}

}  // namespace velmar::testing
