// The first processor's vendor and signature, from CPUID as the platform
// takes them: leaf 0 names the vendor, leaf 1 gives family, model and
// stepping. A processor that answers neither leaf has no key.
#include <cstring>

#include "platform/host/registry/fact_text.h"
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
  const DWORD signature = leaf1.eax;
  const DWORD baseFamily = (signature >> 8) & 0xF;
  const DWORD baseModel = (signature >> 4) & 0xF;
  // The extended family counts only on family 15, the extended model only
  // on families 6 and 15: the processor's display family and model.
  const DWORD family = baseFamily == 0xF ? baseFamily + ((signature >> 20) & 0xFF) : baseFamily;
  const DWORD model = baseFamily == 0x6 || baseFamily == 0xF ? baseModel | (((signature >> 16) & 0xF) << 4) : baseModel;
  return "x86 Family " + std::to_string(family) + " Model " + std::to_string(model) + " Stepping " +
         std::to_string(signature & 0xF);
}

void AddProcessorKeys(engine::RegistryTree& tree, const CpuidResult& leaf0, const CpuidResult& leaf1) {
  const auto vendor = CpuidVendor(leaf0);
  // Leaf 1 exists when leaf 0 reports it as the highest or below it.
  const bool hasSignature = leaf0.eax >= 1 && leaf1.eax != 0;
  if (!vendor && !hasSignature) return;
  auto& key = tree.AddKey(std::string(kProcessorsKey) + "\\0");
  if (vendor) key.SetText("VendorIdentifier", *vendor);
  if (hasSignature) key.SetText("Identifier", CpuidIdentifier(leaf1));
}

}  // namespace platform::host
