// Names of PCI and USB devices from the ID databases the system ships:
// pci.ids (the PCI ID database lspci reads) and usb.ids (the one lsusb
// reads).
//
// The databases are read directly rather than through libpci's name list:
// libpci parses and hashes all of pci.ids (about 11 ms here) before its
// first answer, and even holding a copy of the 1.4 MB file costs about 2 ms
// of fresh memory, where one pass over the file through a small buffer,
// ending at the vendor's last device, takes a fraction of a millisecond.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include "platform/host/facts/source_root.h"

namespace platform::host {

struct DeviceName {
  std::string vendor;
  std::string device;
  // Both joined by a blank, as lspci and lsusb print them ("Red Hat, Inc.
  // Virtio 1.0 network device").
  std::string Full() const { return vendor + " " + device; }
  bool operator==(const DeviceName&) const = default;
};

// The vendor and device name of `device` under `vendor` in a text of the
// ID-database format: a vendor line is four hex digits, blanks and the
// name; the vendor's device lines follow it, each a tab, four hex digits,
// blanks and the name. Comments, class sections and subsystem lines are
// passed over. Nothing unless both are listed.
std::optional<DeviceName> LookUpIdName(std::string_view database, std::uint16_t vendor, std::uint16_t device);

// The databases below a source root. Each answer is kept, so that a device
// asked for twice (two areas, two alike cards) is looked up once.
class DeviceNames {
 public:
  explicit DeviceNames(const SourceRoot& root) : root_(root) {}

  std::optional<DeviceName> PciName(std::uint16_t vendor, std::uint16_t device);
  std::optional<DeviceName> UsbName(std::uint16_t vendor, std::uint16_t product);

 private:
  using Answers = std::map<std::pair<std::uint16_t, std::uint16_t>, std::optional<DeviceName>>;
  std::optional<DeviceName> Name(Answers& answers, std::span<const std::string_view> databases, std::uint16_t vendor,
                                 std::uint16_t device);

  const SourceRoot& root_;
  Answers pci_;
  Answers usb_;
};

}  // namespace platform::host
