// The network adapter: the first interface in /sys/class/net, in the order
// the kernel registered them (ifindex), that is a real or virtual network
// card: one with a device behind it. The loopback, bridges and interfaces
// without a device (ifb, veth, tun, bonds, VLANs) are no adapters. The
// platform numbers its cards from 1 in the order they were installed; the
// kernel's registration order is its counterpart.
//
// "Description": the card's vendor and device name from the PCI ID database
// (for a virtio card, of the PCI device the virtio device sits on) or from
// the USB ID database; absent where the database lacks the device.
#include <algorithm>
#include <limits>

#include "platform/host/facts/proc_text.h"
#include "platform/host/registry/registry_areas.h"
#include "platform/host/facts/sysfs_device.h"

namespace platform::host {
namespace {

struct Interface {
  std::uint64_t index;  // interfaces whose index cannot be read come last, in name order
  std::string name;
  bool operator<(const Interface& other) const {
    return index != other.index ? index < other.index : name < other.name;
  }
};

std::uint64_t IndexOf(const SourceRoot& root, const std::string& name) {
  const auto line = root.ReadLine("/sys/class/net/" + name + "/ifindex");
  const auto index = line ? WholeNumber(*line) : std::nullopt;
  return index.value_or(std::numeric_limits<std::uint64_t>::max());
}

std::optional<std::string> DescriptionOf(const SourceRoot& root, const std::string& devicePath, DeviceNames& names) {
  // A USB card lies below its host controller's PCI device: the USB device is the nearer.
  if (const auto usb = UsbDeviceAtOrAbove(root, devicePath)) {
    const auto name = names.UsbName(usb->vendor, usb->product);
    return name ? std::optional(name->Full()) : std::nullopt;
  }
  if (const auto pci = PciDeviceAtOrAbove(root, devicePath)) {
    const auto name = names.PciName(pci->vendor, pci->device);
    return name ? std::optional(name->Full()) : std::nullopt;
  }
  return std::nullopt;
}

}  // namespace

void AddNetworkKeys(engine::RegistryTree& tree, const SourceRoot& root, DeviceNames& names, ValueOrigins& origins) {
  std::vector<Interface> interfaces;
  for (auto& name : root.List("/sys/class/net")) interfaces.push_back({IndexOf(root, name), std::move(name)});
  std::sort(interfaces.begin(), interfaces.end());
  for (const auto& interface : interfaces) {
    const std::string entry = "/sys/class/net/" + interface.name;
    if (root.Exists(entry + "/bridge")) continue;
    const auto device = ResolvedPath(root, entry + "/device");
    if (!device) continue;
    // The first adapter is the card, whether or not its name is known.
    const std::string key = std::string(reg::kFirstNetworkCardKey);
    if (const auto description = DescriptionOf(root, *device, names)) {
      tree.AddKey(key).SetText(reg::kDescription, *description);
      ValueFrom(origins, key, reg::kDescription, entry + ", named from the PCI or USB ID database");
    } else {
      ValueMissing(origins, key, reg::kDescription, "the ID databases do not name the device of " + entry);
    }
    return;
  }
  ValueMissing(origins, std::string(reg::kFirstNetworkCardKey), reg::kDescription,
              "/sys/class/net has no interface on a device other than a bridge");
}

}  // namespace platform::host
