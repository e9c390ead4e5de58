/*
 * Derives processor facts from a machine name, a CPUID signature and the calling thread's
 * processor set. ProcessorIdentityOf screens a signature before ProcessorSignatureOf decodes it
 * and then packs the result into type, level and revision. AllowedProcessors yields the numbers
 * that ProcessorSetOf can fold into a 32-bit mask.
 */
#include "platform/host/facts/processor_identity.h"

#include <algorithm>

#include "platform/host/facts/processor_sets.h"
#include "platform/system.h"

namespace platform::host {

WORD ProcessorArchitectureOf(std::string_view machine) {
  const bool x86 = machine == "x86_64" || machine == "i386" || machine == "i486" || machine == "i586" ||
                   machine == "i686";
  return x86 ? PROCESSOR_ARCHITECTURE_INTEL : PROCESSOR_ARCHITECTURE_UNKNOWN;
}

ProcessorSignature ProcessorSignatureOf(DWORD signature) {
  const DWORD baseModel = (signature >> 4) & 0xF;
  const DWORD baseFamily = (signature >> 8) & 0xF;
  const DWORD extendedModel = (signature >> 16) & 0xF;
  const DWORD extendedFamily = (signature >> 20) & 0xFF;
  ProcessorSignature read;
  read.family = baseFamily == 15 ? baseFamily + extendedFamily : baseFamily;
  // The extended model forms the high four bits: signature 0x906EA has family 6, base model 0xE
  // and extended model 9, so its model is 0x9E.
  read.model = baseFamily == 6 || baseFamily == 15 ? (extendedModel << 4) + baseModel : baseModel;
  read.stepping = signature & 0xF;
  return read;
}

std::optional<ProcessorIdentity> ProcessorIdentityOf(DWORD signature) {
  const DWORD baseFamily = (signature >> 8) & 0xF;
  if (signature == 0 || baseFamily < 3) return std::nullopt;
  const ProcessorSignature read = ProcessorSignatureOf(signature);

  ProcessorIdentity identity;
  // Families from 5 upward all share the Pentium type; level is what tells them apart.
  identity.type = baseFamily == 3 ? PROCESSOR_INTEL_386 : baseFamily == 4 ? PROCESSOR_INTEL_486 : PROCESSOR_INTEL_PENTIUM;
  identity.level = static_cast<WORD>(read.family);
  // Model 0x9E with stepping 0xA packs to 0x9E0A.
  identity.revision = static_cast<WORD>((read.model << 8) | read.stepping);
  return identity;
}

ProcessorSet ProcessorSetOf(const std::vector<unsigned>& allowed) {
  // A 32-bit program on the platform is told about 32 processors at most,
  // those of the low 32 bits of the mask.
  ProcessorSet set;
  for (const unsigned processor : allowed) {
    // Shifting a 32-bit value by 32 or more is undefined, so higher processor numbers must be
    // skipped.
    if (processor < 32) set.activeMask |= DWORD{1} << processor;
  }
  set.count = static_cast<DWORD>(std::min<std::size_t>(allowed.size(), 32));
  return set;
}

std::vector<unsigned> AllowedProcessors() {
  // A thread pinned to measure one processor still tells the process's.
  if (const auto& before = SetBeforePinning()) return before->Members();
  // An empty result means the set could not be read, not that no processor is allowed.
  const auto now = ThreadProcessorSet();
  return now ? now->Members() : std::vector<unsigned>{};
}

}  // namespace platform::host
