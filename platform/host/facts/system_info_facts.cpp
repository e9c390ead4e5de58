/*
 * Turns the raw answers held in DirectFacts into facts that carry a value with its source, or the
 * reason there is none. The system is not asked here; the input must have been gathered before.
 * Architecture, processors, identity and page size are judged separately, so a gap in one leaves
 * the others intact.
 */
#include "platform/host/facts/system_info_facts.h"

#include <string>

namespace platform::host {

SystemInfoFacts SystemInfoFactsOf(const DirectFacts& direct) {
  SystemInfoFacts facts;
  facts.architecture = direct.machine.empty()
                           ? Fact<WORD>::Missing("uname gave no machine")
                           : Fact<WORD>::Found(ProcessorArchitectureOf(direct.machine), "uname: the machine");
  const std::string processorsSource = "sched_getaffinity: the processors this process may use";
  facts.processors = direct.allowedProcessors.empty()
                         ? Fact<ProcessorSet>::Missing("sched_getaffinity gave no processor this process may use")
                         : Fact<ProcessorSet>::Found(ProcessorSetOf(direct.allowedProcessors), processorsSource);
  // Type, level and revision come from one signature, so they are found or missing together.
  if (const auto identity = ProcessorIdentityOf(direct.cpuidSignature)) {
    facts.type = Fact<DWORD>::Found(identity->type, "CPUID leaf 1: the processor's family");
    facts.level = Fact<WORD>::Found(identity->level, "CPUID leaf 1: the display family");
    facts.revision = Fact<WORD>::Found(identity->revision, "CPUID leaf 1: the display model and stepping");
  } else {
    const std::string why = "CPUID leaf 1 gave no signature, or one of a family older than the 386";
    facts.type = Fact<DWORD>::Missing(why);
    facts.level = Fact<WORD>::Missing(why);
    facts.revision = Fact<WORD>::Missing(why);
  }
  // One number feeds both facts: a page size of 4096 gives a granularity of 4096 too.
  if (direct.pageSize > 0) {
    facts.pageSize = Fact<std::uint64_t>::Found(direct.pageSize, "sysconf(_SC_PAGESIZE)");
    facts.allocationGranularity =
        Fact<std::uint64_t>::Found(direct.pageSize, "sysconf(_SC_PAGESIZE): Linux maps memory in pages");
  } else {
    facts.pageSize = Fact<std::uint64_t>::Missing("sysconf(_SC_PAGESIZE) gave no page size");
    // Copies the missing fact, so both carry the same reason.
    facts.allocationGranularity = facts.pageSize;
  }
  return facts;
}

}  // namespace platform::host
