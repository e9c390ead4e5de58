// Devices in the kernel's device tree (/sys/devices): following a class
// entry's links to the device behind it, and the identity of the PCI or USB
// device it sits on.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/host/facts/source_root.h"

namespace platform::host {

// The machine path a path resolves to once every link is followed, when it
// exists and stays below the source root.
std::optional<std::string> ResolvedPath(const SourceRoot& root, std::string_view machinePath);

// A number the kernel writes in hexadecimal ("0x8086"), with or without its
// prefix; nothing for text that is not one number that fits.
std::optional<std::uint32_t> ReadHexNumber(const SourceRoot& root, std::string_view machinePath);

struct PciDevice {
  std::string path;  // machine path of its directory in /sys/devices
  std::string slot;  // its address on the bus, "0000:00:1f.3"
  std::uint16_t vendor = 0;
  std::uint16_t device = 0;
  std::uint16_t subsystemVendor = 0;  // 0 where the device names no subsystem
  std::uint16_t subsystemDevice = 0;
  std::uint8_t revision = 0;
  std::uint32_t classCode = 0;  // base class, subclass and interface, 0x030000 for a VGA controller
};

struct UsbDevice {
  std::string path;
  std::string name;  // its place on the bus, "1-4.2"
  std::uint16_t vendor = 0;
  std::uint16_t product = 0;
};

// The PCI or USB device at a resolved machine path or the nearest one above
// it: a network interface lies below a virtio device on its PCI device, a
// sound card below the USB interface of its device. Nothing when there is
// none, or when its identity cannot be read.
std::optional<PciDevice> PciDeviceAtOrAbove(const SourceRoot& root, std::string_view path);
std::optional<UsbDevice> UsbDeviceAtOrAbove(const SourceRoot& root, std::string_view path);

// The card entries of a device class folder ("card0", "card1", ...) in
// number order; connectors ("card1-HDMI-A-1"), render nodes and other
// entries are left out.
std::vector<std::string> CardsInNumberOrder(const SourceRoot& root, std::string_view classFolder);

// The name of the kernel driver bound to the device at a machine path.
std::optional<std::string> DriverOf(const SourceRoot& root, std::string_view devicePath);

}  // namespace platform::host
