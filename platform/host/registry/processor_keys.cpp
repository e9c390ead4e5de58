// The first processor's vendor and signature, from CPUID as the platform
// takes them: leaf 0 names the vendor, leaf 1 gives family, model and
// stepping. A processor that answers neither leaf has no key.
#include <cstring>

#include "platform/host/facts/processor_identity.h"
#include "platform/host/facts/fact_text.h"
#include "platform/host/registry/registry_areas.h"

namespace platform::host {

std::optional<std::string> CpuidVendor(const CpuidResult& leaf0) {
  char vendor[12];
  std::memcpy(vendor, &leaf0.ebx, 4);
  std::memcpy(vendor + 4, &leaf0.edx, 4);
  std::memcpy(vendor + 8, &leaf0.ecx, 4);
  return PlainText(std::string(vendor, sizeof vendor));
}

std::string CpuidIdentifier(const CpuidResult& leaf1) {
  const ProcessorSignature read = ProcessorSignatureOf(leaf1.eax);
  return "x86 Family " + std::to_string(read.family) + " Model " + std::to_string(read.model) + " Stepping " +
         std::to_string(read.stepping);
}

void AddProcessorKeys(engine::RegistryTree& tree, const CpuidResult& leaf0, const CpuidResult& leaf1, ValueOrigins& origins) {
  const auto vendor = CpuidVendor(leaf0);
  // Leaf 1 exists when leaf 0 reports it as the highest or below it.
  const bool hasSignature = leaf0.eax >= 1 && leaf1.eax != 0;
  const std::string keyPath = std::string(reg::kFirstProcessorKey);
  if (vendor)
    ValueFrom(origins, keyPath, reg::kVendorIdentifier, "CPUID leaf 0");
  else
    ValueMissing(origins, keyPath, reg::kVendorIdentifier, "the processor names no vendor on CPUID leaf 0");
  if (hasSignature)
    ValueFrom(origins, keyPath, reg::kIdentifier, "CPUID leaf 1");
  else
    ValueMissing(origins, keyPath, reg::kIdentifier, "the processor gives no signature on CPUID leaf 1");
  if (!vendor && !hasSignature) return;
  auto& key = tree.AddKey(keyPath);
  if (vendor) key.SetText(reg::kVendorIdentifier, *vendor);
  if (hasSignature) key.SetText(reg::kIdentifier, CpuidIdentifier(leaf1));
}

}  // namespace platform::host
