#include "platform/host/facts/direct_facts.h"

#include <sys/utsname.h>
#include <unistd.h>

#include "platform/host/facts/processor_identity.h"

namespace platform::host {

DirectFacts AskDirectly(ProcessorInstructions& processor) {
  DirectFacts facts;
  utsname names{};
  if (uname(&names) == 0) {
    facts.release = names.release;
    facts.nodename = names.nodename;
    facts.machine = names.machine;
  }
  facts.allowedProcessors = AllowedProcessors();
  const long pageSize = sysconf(_SC_PAGESIZE);
  if (pageSize > 0) facts.pageSize = static_cast<std::uint64_t>(pageSize);
  facts.cpuidSignature = processor.CPUID(1).eax;
  return facts;
}

}  // namespace platform::host
