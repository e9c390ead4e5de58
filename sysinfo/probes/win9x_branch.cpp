// The facts of the 95/98 family: registration, sound adapter, BIOS texts
// from the ROM area, video adapter, monitor, network adapter and, failing
// the setup library, DirectX.
#include "sysinfo/brisel_sys_info.h"
#include "sysinfo/probes/registry_step.h"
#include "sysinfo/probes/step_containment.h"

namespace sysinfo {
namespace {

// Where the BIOS ROM keeps its texts (F000:E061, F000:FFF5, F000:E091, F000:EC71).
constexpr platform::DWORD kBiosNameAddress = 0xFE061;
constexpr platform::DWORD kBiosDateAddress = 0xFFFF5;
constexpr platform::DWORD kBiosCopyrightAddress = 0xFE091;
constexpr platform::DWORD kBiosExtendedInfoAddress = 0xFEC71;

}  // namespace

void TBriselSysInfo::Collect9xFamilyFacts() {
  RunStep([this] { Collect9xRegistration(); });
  RunStep([this] { Collect9xSoundAdapter(); });
  RunStep([this] { Collect9xBios(); });
  RunStep([this] { Collect9xVideoAdapter(); });
  RunStep([this] { Collect9xMonitor(); });
  RunStep([this] { Collect9xNetworkAdapter(); });
  RunStep([this] { Collect9xDirectX(); });
}

void TBriselSysInfo::Collect9xRegistration() {
  const RegistryStep step(*this, "SOFTWARE\\Microsoft\\Windows\\CurrentVersion");
  if (!step.Opened()) return;
  step.ReadText("RegisteredOrganization", osRegOrg_);
  step.ReadText("RegisteredOwner", osRegUser_);
  step.ReadText("Version", osVersionName_);
  step.ReadText("ProductID", osSerial_);
}

void TBriselSysInfo::Collect9xSoundAdapter() {
  const RegistryStep step(*this, "System\\CurrentControlSet\\Services\\Class\\MEDIA\\0000");
  if (!step.Opened()) return;
  step.ReadText("DriverDesc", sndAdapter_);
}

void TBriselSysInfo::Collect9xBios() {
  biosName_ = ReadBiosString(kBiosNameAddress);
  biosDate_ = ReadBiosString(kBiosDateAddress);
  biosCopyright_ = ReadBiosString(kBiosCopyrightAddress);
  biosExtendedInfo_ = ReadBiosString(kBiosExtendedInfoAddress);
  biosVideoDate_.clear();
  biosVideoVersion_.clear();
}

void TBriselSysInfo::Collect9xVideoAdapter() {
  // Two registry steps: the driver's key, then its INFO key.
  RunStep([this] { Collect9xVideoDriver(); });
  RunStep([this] { Collect9xVideoInfo(); });
}

void TBriselSysInfo::Collect9xVideoDriver() {
  const RegistryStep step(*this, "System\\CurrentControlSet\\Services\\Class\\Display\\0000");
  if (!step.Opened()) return;
  step.ReadText("DriverDesc", vidAdapter_);
}

void TBriselSysInfo::Collect9xVideoInfo() {
  const RegistryStep step(*this, "System\\CurrentControlSet\\Services\\Class\\Display\\0000\\INFO");
  if (!step.Opened()) return;
  step.ReadText("DACType", vidDAC_);
  step.ReadText("ChipType", vidChip_);
  // Without a chip type the revision still follows, so vidChip begins with a blank.
  if (step.Exists("Revision")) {
    const String revision = step.Registry().ReadString("Revision");
    vidChip_ += " Rev " + revision;
  }
  step.ReadInteger("VideoMemory", vidMemory_);
}

void TBriselSysInfo::Collect9xMonitor() {
  const RegistryStep step(*this, "Enum\\Monitor\\Default_Monitor\\0001");
  if (!step.Opened()) return;
  step.ReadText("DeviceDesc", monName_);
}

void TBriselSysInfo::Collect9xNetworkAdapter() {
  const RegistryStep step(*this, "System\\CurrentControlSet\\Services\\Class\\Net\\0001");
  if (!step.Opened()) return;
  step.ReadText("DriverDesc", netAdapter_);
}

void TBriselSysInfo::Collect9xDirectX() {
  // The setup library's answer, when there was one, stands.
  if (!drxVersion_.empty()) return;
  const RegistryStep step(*this, "SOFTWARE\\Microsoft\\DirectX");
  if (!step.Opened()) return;
  step.ReadText("Version", drxVersion_);
}

}  // namespace sysinfo
