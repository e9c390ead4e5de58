// The processor's vendor and identifier texts from the registry.
#include "sysinfo/brisel_sys_info.h"
#include "sysinfo/probes/registry_step.h"

namespace sysinfo {

void TBriselSysInfo::CollectProcessorVendor() {
  const RegistryStep step(*this, reg::kFirstProcessorKeyAsRead);
  if (!step.Opened()) return;
  step.ReadText(reg::kVendorIdentifier, cpuVendor_);
  step.ReadText(reg::kIdentifier, cpuVendorID_);
}

}  // namespace sysinfo
