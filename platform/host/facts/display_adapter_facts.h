// The display adapter: the first DRM card (/sys/class/drm/cardN, in number
// order) on a PCI display controller (class 0x03xxxx) with the kernel
// driver that runs it, its names in the PCI ID database, and its memory
// where the driver reports one (amdgpu's mem_info_vram_total; integrated
// graphics have no memory of their own).
#pragma once

#include <cstdint>
#include <string>

#include "platform/host/facts/device_names.h"
#include "platform/host/facts/fact.h"
#include "platform/host/facts/source_root.h"
#include "platform/host/facts/sysfs_device.h"

namespace platform::host {

struct DisplayDevice {
  PciDevice pci;
  std::string driver;  // the kernel driver's name, "i915"
};

struct DisplayAdapterFacts {
  Fact<DisplayDevice> device;
  // Without a device, the two below are missing for the same reason.
  Fact<DeviceName> name;            // pci.ids: vendor and device
  Fact<std::uint64_t> memoryBytes;  // <device>/mem_info_vram_total
};

DisplayAdapterFacts ReadDisplayAdapter(const SourceRoot& root, DeviceNames& names);

}  // namespace platform::host
