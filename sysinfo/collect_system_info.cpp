// The snapshot taken once, when the component is constructed.
#include <exception>

#include "platform/forms/tregistry.h"
#include "sysinfo/brisel_sys_info.h"

namespace sysinfo {
namespace {

// A step that fails ends there; the snapshot goes on with the next one and
// never lets the failure reach the constructor.
template <typename Step>
void RunStep(Step&& step) noexcept {
  try {
    step();
  } catch (...) {
  }
}

}  // namespace

void TBriselSysInfo::CollectSystemInfo() {
  RunStep([this] { CreateRegistryAccessor(); });
  RunStep([this] { CollectUptime(); });
  RunStep([this] { EnumerateDrives(); });
  ReleaseRegistryAccessor();
}

}  // namespace sysinfo
