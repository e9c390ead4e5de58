// The network adapter: the first interface in /sys/class/net, in the order
// the kernel registered them (ifindex), that is a real or virtual network
// card: one with a device behind it. The loopback, bridges and interfaces
// without a device (ifb, veth, tun, bonds, VLANs) are no adapters. The
// platform numbers its cards from 1 in the order they were installed; the
// kernel's registration order is its counterpart.
//
// Its name is the card's vendor and device name from the PCI ID database
// (for a virtio card, of the PCI device the virtio device sits on) or from
// the USB ID database.
#pragma once

#include <string>

#include "platform/host/facts/device_names.h"
#include "platform/host/facts/fact.h"
#include "platform/host/facts/source_root.h"

namespace platform::host {

// The first adapter's name, with the interface it came from, or why there
// is none (no such interface, or the databases do not name its device).
Fact<std::string> ReadNetworkAdapterName(const SourceRoot& root, DeviceNames& names);

}  // namespace platform::host
