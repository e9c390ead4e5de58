// Names of PCI and USB devices from the ID databases the system ships:
// pci.ids (the PCI ID database lspci reads) and usb.ids (the one lsusb
// reads). A name is the vendor's and the device's joined by a blank, as
// lspci and lsusb print them ("Red Hat, Inc. Virtio 1.0 network device").
//
// The databases are read directly rather than through libpci's name list:
// libpci parses and hashes all of pci.ids (about 11 ms) before its first
// answer, where the few names a snapshot needs are found by one pass over
// the text.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "platform/host/source_root.h"

namespace platform::host {

struct DeviceName {
  std::string vendor;
  std::string device;
  // Both joined by a blank, as lspci and lsusb print them.
  std::string Full() const { return vendor + " " + device; }
};

// The vendor and device name of `device` under `vendor` in a text of the
// ID-database format: a vendor line is four hex digits, blanks and the
// name; the vendor's device lines follow it, each a tab, four hex digits,
// blanks and the name. Comments, class sections and subsystem lines are
// passed over. Nothing unless both are listed.
std::optional<DeviceName> LookUpIdName(std::string_view database, std::uint16_t vendor, std::uint16_t device);

// The databases below a source root, each read the first time a name is
// asked of it and kept, so that every area of one registry view shares one
// read. The whole PCI database is held only while names are looked up; the
// view releases it when no area is left to build.
class DeviceNames {
 public:
  explicit DeviceNames(const SourceRoot& root) : root_(root) {}

  std::optional<DeviceName> PciName(std::uint16_t vendor, std::uint16_t device);
  std::optional<DeviceName> UsbName(std::uint16_t vendor, std::uint16_t product);

  // Frees what was read; a later name reads the database again.
  void Release();

 private:
  const std::string& Database(std::optional<std::string>& cache, std::span<const std::string_view> paths);

  const SourceRoot& root_;
  std::optional<std::string> pci_;
  std::optional<std::string> usb_;
};

}  // namespace platform::host
