// The system information's facts beyond the address bounds: the
// processor's architecture, the processors this process may use, the
// processor's identity and the page size, each with the source the process
// asked or why it gave nothing.
#pragma once

#include <cstdint>

#include "platform/host/facts/direct_facts.h"
#include "platform/host/facts/fact.h"
#include "platform/host/facts/processor_identity.h"

namespace platform::host {

struct SystemInfoFacts {
  Fact<WORD> architecture;                 // uname's machine
  Fact<ProcessorSet> processors;           // sched_getaffinity
  Fact<DWORD> type;                        // CPUID leaf 1: the family
  Fact<WORD> level;                        // CPUID leaf 1: the display family
  Fact<WORD> revision;                     // CPUID leaf 1: display model and stepping
  Fact<std::uint64_t> pageSize;            // sysconf(_SC_PAGESIZE)
  Fact<std::uint64_t> allocationGranularity;  // the page size: Linux maps memory in pages
};

SystemInfoFacts SystemInfoFactsOf(const DirectFacts& direct);

}  // namespace platform::host
