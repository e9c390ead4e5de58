// The sound cards' devices: for each ALSA card (/sys/class/sound/cardN, in
// number order) the PCI or USB device it sits on, and the device's vendor
// and device name from the PCI or USB ID database.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/host/facts/device_names.h"
#include "platform/host/facts/fact.h"
#include "platform/host/facts/source_root.h"
#include "platform/host/facts/sysfs_device.h"

namespace platform::host {

struct SoundAdapter {
  std::string card;  // "card0"
  // The nearer of the two: a USB card lies below its host controller's PCI
  // device.
  std::optional<UsbDevice> usb;
  std::optional<PciDevice> pci;
  Fact<DeviceName> name;
};

// Every card on a PCI or USB device; cards on neither are left out.
std::vector<SoundAdapter> ReadSoundAdapters(const SourceRoot& root, DeviceNames& names);

}  // namespace platform::host
