// What the process learns about its machine by system call and by CPUID
// rather than from files: uname, the processor set, the page size and the
// processor's signature.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/processor.h"

namespace platform::host {

struct DirectFacts {
  std::string release;   // uname's release, "6.1.0-18-amd64"
  std::string nodename;  // uname's node name, the host name
  std::string machine;   // uname's machine, "x86_64"
  std::vector<unsigned> allowedProcessors;  // sched_getaffinity
  std::uint64_t pageSize = 0;               // sysconf(_SC_PAGESIZE)
  DWORD cpuidSignature = 0;                 // EAX of CPUID leaf 1
};

// This process's direct facts; a fact the kernel does not give is left empty.
DirectFacts AskDirectly(ProcessorInstructions& processor);

}  // namespace platform::host
