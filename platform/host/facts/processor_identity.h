// The processor facts of the system information: architecture, type, level
// and revision from what the processor and the kernel tell, and the
// processors this process may run on.
#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include "platform/win32_types.h"

namespace platform::host {

// The architecture of the machine uname names ("x86_64", "i686"): the Intel
// architecture for x86 machines, unknown for any other or for none.
WORD ProcessorArchitectureOf(std::string_view machine);

// A CPUID leaf 1 signature (EAX) read as the processor makers define it:
// the extended family counts only for family 15, the extended model only
// for families 6 and 15.
struct ProcessorSignature {
  DWORD family = 0;  // the display family
  DWORD model = 0;   // the display model
  DWORD stepping = 0;
};
ProcessorSignature ProcessorSignatureOf(DWORD signature);

struct ProcessorIdentity {
  DWORD type = 0;      // 386, 486 or 586
  WORD level = 0;      // the display family
  WORD revision = 0;   // display model in the high byte, stepping in the low byte
};

// The identity from the signature CPUID leaf 1 leaves in EAX; nothing for a
// signature of 0 (a processor that does not answer leaf 1) or for a family
// older than the 386.
std::optional<ProcessorIdentity> ProcessorIdentityOf(DWORD signature);

struct ProcessorSet {
  DWORD activeMask = 0;
  DWORD count = 0;
};

// The mask and the number of processors a 32-bit program is told about,
// for the processors (by number) it may run on.
ProcessorSet ProcessorSetOf(const std::vector<unsigned>& allowed);

// The processors the calling thread may run on, as sched_getaffinity
// reports them, those it had before the host side pinned it where it is
// pinned; empty when it cannot tell.
std::vector<unsigned> AllowedProcessors();

}  // namespace platform::host
