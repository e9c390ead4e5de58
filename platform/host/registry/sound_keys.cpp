// The sound cards (facts/sound_adapter_facts.h): one device key per card
// below SYSTEM\CurrentControlSet\Enum, shaped as the
// platform's device keys are: "PCI\VEN_vvvv&DEV_dddd&SUBSYS_ssssSSSS&REV_rr"
// for a card on a PCI device (subsystem device, then subsystem vendor) and
// "USB\VID_vvvv&PID_pppp" for one on a USB device, each with one instance
// key named after the device's place on its bus ("0000:00:1f.3", "1-4"),
// the one name Linux gives that instance.
// - "FunctionDesc": "Audio", what the sound card's key carries.
// - "DeviceDesc": vendor and device name from the PCI or USB ID database;
//   absent where the database lacks the device.
#include <cstdio>

#include "platform/host/facts/sound_adapter_facts.h"
#include "platform/host/registry/registry_areas.h"

namespace platform::host {
namespace {

// The device key of a card below the Enum key, with its instance key.
std::string DeviceKeyOf(const SoundAdapter& adapter) {
  char id[64];
  if (adapter.usb) {
    std::snprintf(id, sizeof id, "USB\\VID_%04X&PID_%04X\\", adapter.usb->vendor, adapter.usb->product);
    return id + adapter.usb->name;
  }
  const PciDevice& pci = *adapter.pci;
  std::snprintf(id, sizeof id, "PCI\\VEN_%04X&DEV_%04X&SUBSYS_%04X%04X&REV_%02X\\", pci.vendor, pci.device,
                pci.subsystemDevice, pci.subsystemVendor, pci.revision);
  return id + pci.slot;
}

bool IsKeyName(std::string_view name) {
  return !name.empty() && name.size() <= engine::kMaxKeyNameLength && name.find('\\') == std::string_view::npos &&
         name.find('\0') == std::string_view::npos;
}

}  // namespace

void AddSoundKeys(engine::RegistryTree& tree, const SourceRoot& root, DeviceNames& names, ValueOrigins& origins) {
  bool named = false;
  for (const SoundAdapter& adapter : ReadSoundAdapters(root, names)) {
    const std::string deviceKey = DeviceKeyOf(adapter);
    if (!IsKeyName(deviceKey.substr(deviceKey.rfind('\\') + 1))) continue;
    auto& key = tree.AddKey(std::string(reg::kEnumKey) + "\\" + deviceKey);
    key.SetText(reg::kFunctionDesc, reg::kAudioFunction);
    if (adapter.name.value) key.SetText(reg::kDeviceDesc, adapter.name.value->Full());
    if (!named && adapter.name.Known()) ValueFrom(origins, kSoundKeyNote, reg::kDeviceDesc, adapter.name.origin);
    named = named || adapter.name.Known();
  }
  if (!named)
    ValueMissing(origins, kSoundKeyNote, reg::kDeviceDesc,
                 "/sys/class/sound has no card on a PCI or USB device the ID databases name");
}

}  // namespace platform::host
