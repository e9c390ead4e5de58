// The facts of the NT family: registration, sound adapter, BIOS, video
// adapter, network adapter and, failing the setup library, DirectX.
#include <string>

#include "sysinfo/brisel_sys_info.h"
#include "sysinfo/probes/registry_step.h"
#include "sysinfo/probes/step_containment.h"

namespace sysinfo {
namespace {

// The buffers of the raw reads, one per value, sized as the component has
// always sized them: a value longer than its buffer fails the read, so its
// property stays empty rather than cut. Callers may rely on exactly these
// limits, so they are not raised for longer texts.
constexpr int kSystemBiosVersionSize = 106;  // "SystemBiosVersion"
constexpr int kVideoBiosVersionSize = 151;   // "VideoBiosVersion"
constexpr int kAdapterTextSize = 255;        // each of the three adapter texts

// The adapter's key path cut from the device path: what follows "Machine\",
// or, without it, the text from the eighth character on; at most 255
// characters.
String AdapterKeyOf(const String& devicePath) {
  constexpr std::size_t kMaxKeyLength = 255;
  const std::size_t found = devicePath.find(reg::kDevicePathMachine);
  // 1-based position of "Machine\" (0 when missing), plus its 8 characters.
  static_assert(sizeof reg::kDevicePathMachine - 1 == 8);
  const std::size_t position = found == String::npos ? 0 : found + 1;
  const std::size_t start = position + 8 - 1;
  return start < devicePath.size() ? devicePath.substr(start, kMaxKeyLength) : String();
}

// An adapter text: UTF-16 bytes of a binary value turned into 8-bit text.
String AdapterText(const platform::TRegistry& registry, const String& value) {
  platform::BYTE buffer[kAdapterTextSize] = {};
  const int copied = registry.ReadBinaryData(value, buffer, kAdapterTextSize);
  return TBriselSysInfo::WideBytesToText(buffer, copied);
}

}  // namespace

void TBriselSysInfo::CollectNtFamilyFacts() {
  RunStep([this] { CollectNtRegistration(); });
  RunStep([this] { CollectNtSoundAdapter(); });
  RunStep([this] { CollectNtBios(); });
  RunStep([this] { CollectNtVideoAdapter(); });
  RunStep([this] { CollectNtNetworkAdapter(); });
  RunStep([this] { CollectNtDirectX(); });
}

void TBriselSysInfo::CollectNtRegistration() {
  const RegistryStep step(*this, reg::kNtCurrentVersionKey);
  if (!step.Opened()) return;
  step.ReadText(reg::kRegisteredOrganization, osRegOrg_);
  step.ReadText(reg::kRegisteredOwner, osRegUser_);
  step.ReadText(reg::kCurrentType, osVersionName_);
  step.ReadText(reg::kProductId, osSerial_);
}

void TBriselSysInfo::CollectNtSoundAdapter() {
  String found;
  FindKeyByValue(reg::kEnumKey, reg::kFunctionDesc, reg::kAudioFunction, found);
  if (found.empty()) return;
  const RegistryStep step(*this, found);
  if (!step.Opened()) {
    sndAdapter_.clear();
    return;
  }
  step.ReadText(reg::kDeviceDesc, sndAdapter_);
}

void TBriselSysInfo::CollectNtBios() {
  biosName_.clear();
  biosDate_.clear();
  biosCopyright_.clear();
  biosExtendedInfo_.clear();
  biosVideoDate_.clear();
  biosVideoVersion_.clear();
  // Four registry steps on the same key, each opening it anew: one that
  // fails does not keep the next from running.
  RunStep([this] { CollectNtBiosName(); });
  RunStep([this] { CollectNtSystemBiosVersion(); });
  RunStep([this] { CollectNtBiosDate(); });
  RunStep([this] { CollectNtVideoBios(); });
}

void TBriselSysInfo::CollectNtBiosName() {
  const RegistryStep step(*this, reg::kSystemKey);
  if (!step.Opened()) return;
  step.ReadText(reg::kIdentifier, biosName_);
}

void TBriselSysInfo::CollectNtSystemBiosVersion() {
  const RegistryStep step(*this, reg::kSystemKey);
  if (!step.Opened() || !step.Exists(reg::kSystemBiosVersion)) return;
  Guarded([&] { biosCopyright_ = ReadBinaryText(step.Registry(), reg::kSystemBiosVersion, kSystemBiosVersionSize); });
}

void TBriselSysInfo::CollectNtBiosDate() {
  const RegistryStep step(*this, reg::kSystemKey);
  if (!step.Opened()) return;
  step.ReadText(reg::kSystemBiosDate, biosDate_);
}

void TBriselSysInfo::CollectNtVideoBios() {
  const RegistryStep step(*this, reg::kSystemKey);
  if (!step.Opened()) return;
  if (step.Exists(reg::kVideoBiosVersion))
    Guarded([&] {
      biosVideoVersion_ = ReadBinaryText(step.Registry(), reg::kVideoBiosVersion, kVideoBiosVersionSize);
    });
  else
    biosVideoVersion_.clear();
  step.ReadText(reg::kVideoBiosDate, biosVideoDate_);
}

void TBriselSysInfo::CollectNtVideoAdapter() {
  String devicePath;
  {
    const RegistryStep step(*this, reg::kVideoMapKey);
    if (!step.Opened()) return;
    step.ReadText(reg::kVideoDevice, devicePath);
  }
  if (devicePath.empty()) return;

  // A device path that ends at "Machine\" or is shorter than eight
  // characters cuts to an empty path, which would open the root key itself
  // and read the video texts from the root's own values. Such a path names
  // no adapter: the step ends as for a key that does not open.
  const String adapterKey = AdapterKeyOf(devicePath);
  if (adapterKey.empty()) return;
  const RegistryStep step(*this, adapterKey);
  if (!step.Opened()) return;
  const auto adapterText = [&step](const String& value, String& property) {
    if (step.Exists(value))
      Guarded([&] { property = AdapterText(step.Registry(), value); });
    else
      property.clear();
  };
  adapterText(reg::kHardwareAdapterString, vidAdapter_);
  adapterText(reg::kHardwareDacType, vidDAC_);
  adapterText(reg::kHardwareChipType, vidChip_);
  if (step.Exists(reg::kHardwareMemorySize))
    Guarded([&] {
      vidMemory_ = static_cast<Integer>(ReadBinaryNumber(step.Registry(), reg::kHardwareMemorySize));
    });
  else
    vidMemory_ = 0;
}

void TBriselSysInfo::CollectNtNetworkAdapter() {
  const RegistryStep step(*this, reg::kFirstNetworkCardKey);
  if (!step.Opened()) return;
  step.ReadText(reg::kDescription, netAdapter_);
}

void TBriselSysInfo::CollectNtDirectX() {
  // The setup library's answer, when there was one, stands.
  if (!drxVersion_.empty()) return;
  const RegistryStep step(*this, reg::kDirectXKey);
  if (!step.Opened()) return;
  if (step.Exists(reg::kInstalledVersion))
    Guarded([&] {
      const platform::DWORD installed = ReadBinaryNumber(step.Registry(), reg::kInstalledVersion);
      drxVersion_ = std::to_string(installed & 0xFF) + "." + std::to_string((installed >> 8) & 0xFF);
    });
  if (drxVersion_.empty() && step.Exists(reg::kVersion)) drxVersion_ = step.Registry().ReadString(reg::kVersion);
}

}  // namespace sysinfo
