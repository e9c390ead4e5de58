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
  const RegistryStep step(*this, reg::kWindowsCurrentVersionKey);
  if (!step.Opened()) return;
  step.ReadText(reg::kRegisteredOrganization, osRegOrg_);
  step.ReadText(reg::kRegisteredOwner, osRegUser_);
  step.ReadText(reg::kVersion, osVersionName_);
  step.ReadText(reg::kProductId, osSerial_);
}

void TBriselSysInfo::Collect9xSoundAdapter() {
  const RegistryStep step(*this, reg::kMediaClassKey);
  if (!step.Opened()) return;
  step.ReadText(reg::kDriverDesc, sndAdapter_);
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
  const RegistryStep step(*this, reg::kDisplayClassKey);
  if (!step.Opened()) return;
  step.ReadText(reg::kDriverDesc, vidAdapter_);
}

void TBriselSysInfo::Collect9xVideoInfo() {
  const RegistryStep step(*this, reg::kDisplayClassInfoKey);
  if (!step.Opened()) return;
  step.ReadText(reg::kDacType, vidDAC_);
  step.ReadText(reg::kChipType, vidChip_);
  // Without a chip type the revision still follows, so vidChip begins with a blank.
  if (step.Exists(reg::kRevision)) {
    const String revision = step.Registry().ReadString(reg::kRevision);
    vidChip_ += " Rev " + revision;
  }
  step.ReadInteger(reg::kVideoMemory, vidMemory_);
}

void TBriselSysInfo::Collect9xMonitor() {
  const RegistryStep step(*this, reg::kDefaultMonitorKey);
  if (!step.Opened()) return;
  step.ReadText(reg::kDeviceDesc, monName_);
}

void TBriselSysInfo::Collect9xNetworkAdapter() {
  const RegistryStep step(*this, reg::kNetClassKey);
  if (!step.Opened()) return;
  step.ReadText(reg::kDriverDesc, netAdapter_);
}

void TBriselSysInfo::Collect9xDirectX() {
  // The setup library's answer, when there was one, stands.
  if (!drxVersion_.empty()) return;
  const RegistryStep step(*this, reg::kDirectXKey);
  if (!step.Opened()) return;
  step.ReadText(reg::kVersion, drxVersion_);
}

}  // namespace sysinfo
