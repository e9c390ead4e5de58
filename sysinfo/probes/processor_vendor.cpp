// The processor's vendor and identifier texts from the registry.
#include "sysinfo/brisel_sys_info.h"
#include "sysinfo/probes/registry_step.h"

namespace sysinfo {

void TBriselSysInfo::CollectProcessorVendor() {
  const RegistryStep step(*this, "hardware\\DESCRIPTION\\System\\CentralProcessor\\0");
  if (!step.Opened()) return;
  step.ReadText("VendorIdentifier", cpuVendor_);
  step.ReadText("Identifier", cpuVendorID_);
}

}  // namespace sysinfo
