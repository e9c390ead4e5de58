// The snapshot taken once, when the component is constructed.
#include "sysinfo/brisel_sys_info.h"
#include "sysinfo/probes/step_containment.h"

namespace sysinfo {
namespace {

// The platform family that has the NT-family facts; any other has those of
// the 95/98 family.
constexpr Integer kNtPlatform = 2;

}  // namespace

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
  if (osPlatformId_ == kNtPlatform)
    RunStep([this] { CollectNtFamilyFacts(); });
  else
    RunStep([this] { Collect9xFamilyFacts(); });
  ReleaseRegistryAccessor();
}

}  // namespace sysinfo
