#include "platform/host/facts/sound_adapter_facts.h"

namespace platform::host {

std::vector<SoundAdapter> ReadSoundAdapters(const SourceRoot& root, DeviceNames& names) {
  std::vector<SoundAdapter> adapters;
  for (const auto& card : CardsInNumberOrder(root, "/sys/class/sound")) {
    const std::string entry = "/sys/class/sound/" + card;
    const auto device = ResolvedPath(root, entry + "/device");
    if (!device) continue;
    SoundAdapter adapter;
    adapter.card = card;
    std::optional<DeviceName> name;
    if ((adapter.usb = UsbDeviceAtOrAbove(root, *device)))
      name = names.UsbName(adapter.usb->vendor, adapter.usb->product);
    else if ((adapter.pci = PciDeviceAtOrAbove(root, *device)))
      name = names.PciName(adapter.pci->vendor, adapter.pci->device);
    else
      continue;
    adapter.name = name ? Fact<DeviceName>::Found(std::move(*name), entry + ", named from the PCI or USB ID database")
                        : Fact<DeviceName>::Missing("the ID databases do not name the device of " + entry);
    adapters.push_back(std::move(adapter));
  }
  return adapters;
}

}  // namespace platform::host
