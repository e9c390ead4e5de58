// The snapshot taken once, when the component is constructed.
#include "platform/system.h"
#include "sysinfo/brisel_sys_info.h"
#include "sysinfo/probes/step_containment.h"

namespace sysinfo {

void TBriselSysInfo::CollectSystemInfo() {
  RunStep([this] { CreateRegistryAccessor(); });
  RunStep([this] { CollectUptime(); });
  RunStep([this] { CollectMemory(); });
  RunStep([this] { CollectSystemInformation(); });
  RunStep([this] { CollectVersion(); });
  RunStep([this] { CollectUserName(); });
  RunStep([this] { CollectComputerName(); });
  RunStep([this] { CollectTimeZone(); });
  RunStep([this] { CollectDisplay(); });
  RunStep([this] { CollectMultimediaDevices(); });
  RunStep([this] { CollectProcessorVendor(); });
  RunStep([this] { CollectPrinter(); });
  RunStep([this] { EnumerateDrives(); });
  RunStep([this] { CollectDirectX(); });
  RunStep([this] { CollectDatabaseEngineVersion(); });
  RunStep([this] { CollectOdbcVersion(); });
  // The NT family has facts of its own; any other family has those of 95/98.
  if (osPlatformId_ == static_cast<Integer>(platform::VER_PLATFORM_WIN32_NT))
    RunStep([this] { CollectNtFamilyFacts(); });
  else
    RunStep([this] { Collect9xFamilyFacts(); });
  ReleaseRegistryAccessor();
}

}  // namespace sysinfo
