// The sound cards: one device key per ALSA card (/sys/class/sound/cardN, in
// number order) below SYSTEM\CurrentControlSet\Enum, shaped as the
// platform's device keys are: "PCI\VEN_vvvv&DEV_dddd&SUBSYS_ssssSSSS&REV_rr"
// for a card on a PCI device (subsystem device, then subsystem vendor) and
// "USB\VID_vvvv&PID_pppp" for one on a USB device, each with one instance
// key named after the device's place on its bus ("0000:00:1f.3", "1-4"),
// the one name Linux gives that instance.
// - "FunctionDesc": "Audio", what the sound card's key carries.
// - "DeviceDesc": vendor and device name from the PCI or USB ID database;
//   absent where the database lacks the device.
#include <algorithm>
#include <charconv>
#include <cstdio>

#include "platform/host/registry/registry_areas.h"
#include "platform/host/facts/sysfs_device.h"

namespace platform::host {
namespace {

struct SoundDevice {
  std::string key;  // below the Enum key
  std::optional<DeviceName> name;
};

std::optional<SoundDevice> SoundDeviceAt(const SourceRoot& root, const std::string& devicePath, DeviceNames& names) {
  char id[64];
  if (const auto usb = UsbDeviceAtOrAbove(root, devicePath)) {
    std::snprintf(id, sizeof id, "USB\\VID_%04X&PID_%04X\\", usb->vendor, usb->product);
    return SoundDevice{id + usb->name, names.UsbName(usb->vendor, usb->product)};
  }
  if (const auto pci = PciDeviceAtOrAbove(root, devicePath)) {
    std::snprintf(id, sizeof id, "PCI\\VEN_%04X&DEV_%04X&SUBSYS_%04X%04X&REV_%02X\\", pci->vendor, pci->device,
                  pci->subsystemDevice, pci->subsystemVendor, pci->revision);
    return SoundDevice{id + pci->slot, names.PciName(pci->vendor, pci->device)};
  }
  return std::nullopt;
}

bool IsKeyName(std::string_view name) {
  return !name.empty() && name.size() <= engine::kMaxKeyNameLength && name.find('\\') == std::string_view::npos &&
         name.find('\0') == std::string_view::npos;
}

}  // namespace

void AddSoundKeys(engine::RegistryTree& tree, const SourceRoot& root, DeviceNames& names, ValueOrigins& origins) {
  bool named = false;
  for (const auto& name : CardsInNumberOrder(root, "/sys/class/sound")) {
    const auto device = ResolvedPath(root, "/sys/class/sound/" + name + "/device");
    if (!device) continue;
    const auto sound = SoundDeviceAt(root, *device, names);
    if (!sound || !IsKeyName(sound->key.substr(sound->key.rfind('\\') + 1))) continue;
    auto& key = tree.AddKey(std::string(reg::kEnumKey) + "\\" + sound->key);
    key.SetText(reg::kFunctionDesc, reg::kAudioFunction);
    if (sound->name) key.SetText(reg::kDeviceDesc, sound->name->Full());
    if (!named && sound->name)
      ValueFrom(origins, kSoundKeyNote, reg::kDeviceDesc,
                "/sys/class/sound/" + name + ", named from the PCI or USB ID database");
    named = named || sound->name.has_value();
  }
  if (!named)
    ValueMissing(origins, kSoundKeyNote, reg::kDeviceDesc,
                "/sys/class/sound has no card on a PCI or USB device the ID databases name");
}

}  // namespace platform::host
