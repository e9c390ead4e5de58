#include "platform/host/facts/network_adapter_facts.h"

#include <algorithm>
#include <limits>
#include <vector>

#include "platform/host/facts/proc_text.h"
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

Fact<std::string> ReadNetworkAdapterName(const SourceRoot& root, DeviceNames& names) {
  std::vector<Interface> interfaces;
  for (auto& name : root.List("/sys/class/net")) interfaces.push_back({IndexOf(root, name), std::move(name)});
  std::sort(interfaces.begin(), interfaces.end());
  for (const auto& interface : interfaces) {
    const std::string entry = "/sys/class/net/" + interface.name;
    if (root.Exists(entry + "/bridge")) continue;
    const auto device = ResolvedPath(root, entry + "/device");
    if (!device) continue;
    // The first adapter is the card, whether or not its name is known.
    if (auto description = DescriptionOf(root, *device, names))
      return Fact<std::string>::Found(std::move(*description), entry + ", named from the PCI or USB ID database");
    return Fact<std::string>::Missing("the ID databases do not name the device of " + entry);
  }
  return Fact<std::string>::Missing("/sys/class/net has no interface on a device other than a bridge");
}

}  // namespace platform::host
