// The registry on this machine: HKEY_LOCAL_MACHINE as the host view builds
// it from Linux's own sources, checked against other sources of the same
// facts (the processor itself, the kernel, libpci's reading of the PCI ID
// database).
#include <gtest/gtest.h>
#include <sys/utsname.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/registry_engine/registry_engine.h"
#include "platform/runtime/tregistry.h"
#include "platform/host/host_services.h"
#include "platform/host/facts/device_names.h"
#include "platform/host/registry/registry_areas.h"
#include "platform/host/facts/sysfs_device.h"
#include "platform/registry.h"
#include "sysinfo/brisel_sys_info.h"
#include "tests/host/shell.h"

// libpci's header declares C functions without saying so.
extern "C" {
#include <pci/pci.h>
}

namespace {

using namespace platform;

std::size_t OpenHandles() { return dynamic_cast<engine::RegistryEngine&>(HostRegistry()).OpenHandleCount(); }

// The value as the snapshot reads it, or nothing when its key or the value is missing.
std::optional<std::string> TextValue(const std::string& key, const std::string& value) {
  TRegistry registry;
  registry.SetRootKey(HKEY_LOCAL_MACHINE);
  if (!registry.OpenKey(key) || !registry.ValueExists(value)) return std::nullopt;
  return registry.ReadString(value);
}

// A field of /proc/cpuinfo's first processor ("cpu family").
std::optional<std::string> CpuInfoField(const std::string& name) {
  std::ifstream cpuinfo("/proc/cpuinfo");
  std::string line;
  while (std::getline(cpuinfo, line)) {
    const auto colon = line.find(':');
    if (colon == std::string::npos) continue;
    std::string field = line.substr(0, colon);
    while (!field.empty() && (field.back() == ' ' || field.back() == '\t')) field.pop_back();
    if (field == name) return line.substr(colon + 2);
  }
  return std::nullopt;
}

TEST(RegistryHost, TheProcessorIsTheOneCpuidAndTheKernelDescribe) {
  // The kernel names the vendor of every processor with CPUID.
  if (!CpuInfoField("vendor_id")) GTEST_SKIP() << "this processor has no CPUID";
  const CpuidResult leaf0 = HostProcessor().CPUID(0);
  const auto vendor = host::CpuidVendor(leaf0);
  ASSERT_TRUE(vendor.has_value());
  const std::string key = "hardware\\DESCRIPTION\\System\\CentralProcessor\\0";
  EXPECT_EQ(TextValue(key, "VendorIdentifier"), vendor);

  const auto identifier = TextValue(key, "Identifier");
  ASSERT_TRUE(identifier.has_value());
  const auto family = CpuInfoField("cpu family");
  const auto model = CpuInfoField("model");
  const auto stepping = CpuInfoField("stepping");
  if (family && model && stepping) {
    EXPECT_EQ(*identifier, "x86 Family " + *family + " Model " + *model + " Stepping " + *stepping);
  }
  EXPECT_EQ(OpenHandles(), 0u);
}

TEST(RegistryHost, TheComputerNameIsTheKernelsHostName) {
  utsname names{};
  ASSERT_EQ(uname(&names), 0);
  EXPECT_EQ(TextValue("SYSTEM\\CurrentControlSet\\Control\\ComputerName\\ActiveComputerName", "ComputerName"),
            std::string(names.nodename));
}

TEST(RegistryHost, TheTimeZoneAndVersionNameArePublishedWhereTheSystemConfiguresThem) {
  const auto zone = TextValue("SYSTEM\\CurrentControlSet\\Control\\TimeZoneInformation", "StandardName");
  if (std::filesystem::is_symlink("/etc/localtime") || std::filesystem::exists("/etc/timezone")) {
    ASSERT_TRUE(zone.has_value());
    EXPECT_TRUE(std::filesystem::exists("/usr/share/zoneinfo/" + *zone)) << *zone;
  }
  const auto version = TextValue("SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion", "CurrentType");
  if (std::filesystem::exists("/etc/os-release") || std::filesystem::exists("/usr/lib/os-release")) {
    ASSERT_TRUE(version.has_value());
    EXPECT_FALSE(version->empty());
  }
}

TEST(RegistryHost, WhatLinuxDoesNotHaveIsMissing) {
  TRegistry registry;
  registry.SetRootKey(HKEY_LOCAL_MACHINE);
  for (const char* key : {"SOFTWARE\\Microsoft\\DirectX", "SOFTWARE\\Borland\\Database Engine"})
    EXPECT_FALSE(registry.OpenKey(key)) << key;
  for (const char* value : {"RegisteredOwner", "RegisteredOrganization", "ProductID"})
    EXPECT_EQ(TextValue("SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion", value), std::nullopt) << value;
  EXPECT_EQ(TextValue("HARDWARE\\DESCRIPTION\\System", "Identifier"), std::nullopt);
}

TEST(RegistryHost, TheDriverManagerNamedIsThere) {
  // The dynamic loader's cache knows the driver manager where it is installed.
  if (velmar::testing::Shell("ldconfig -p | grep -c 'libodbc\\.so\\.2 '").starts_with("0"))
    GTEST_SKIP() << "no ODBC driver manager on this machine";
  const auto path = TextValue("SOFTWARE\\ODBC\\ODBCINST.INI\\ODBC Core\\FileList", "ODBC32.DLL");
  ASSERT_TRUE(path.has_value());
  ASSERT_TRUE(path->starts_with("C:\\"));
  std::string linuxPath = path->substr(2);
  for (char& c : linuxPath)
    if (c == '\\') c = '/';
  EXPECT_TRUE(std::filesystem::exists(linuxPath)) << linuxPath;
}

TEST(RegistryHost, TheSoundSearchReturnsNormallyAndFindsACardWhereThereIsOne) {
  std::string result;
  const std::string found =
      sysinfo::TBriselSysInfo::FindKeyByValue("SYSTEM\\CurrentControlSet\\Enum", "FunctionDesc", "Audio", result);
  EXPECT_EQ(found.empty(), host::CardsInNumberOrder(host::SourceRoot(), "/sys/class/sound").empty());
  EXPECT_EQ(OpenHandles(), 0u);
}

TEST(RegistryHost, TheNetworkAdapterHasADescriptionWhereItsDeviceIsKnown) {
  // A network card is an interface the kernel gives a device.
  bool hasCard = false;
  for (const auto& interface : std::filesystem::directory_iterator("/sys/class/net"))
    hasCard = hasCard || std::filesystem::exists(interface.path() / "device");
  if (!hasCard) GTEST_SKIP() << "no network card on this machine";
  const auto description = TextValue("SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\NetworkCards\\1", "Description");
  ASSERT_TRUE(description.has_value());
  EXPECT_FALSE(description->empty());
}

// The names the view reads from the PCI ID database are those libpci reads
// there, for every PCI device of this machine.
TEST(RegistryHost, DeviceNamesAreThoseLibpciGives) {
  const host::SourceRoot root;
  host::DeviceNames names(root);
  pci_access* access = pci_alloc();
  pci_init(access);  // sets the message handlers that the name lookup may call
  int compared = 0;
  for (const auto& slot : root.List("/sys/bus/pci/devices")) {
    const auto path = host::ResolvedPath(root, "/sys/bus/pci/devices/" + slot);
    const auto device = path ? host::PciDeviceAtOrAbove(root, *path) : std::nullopt;
    if (!device) continue;
    char buffer[512];
    const char* expected =
        pci_lookup_name(access, buffer, sizeof buffer,
                        PCI_LOOKUP_VENDOR | PCI_LOOKUP_DEVICE | PCI_LOOKUP_NO_NUMBERS | PCI_LOOKUP_NO_HWDB,
                        device->vendor, device->device);
    const auto name = names.PciName(device->vendor, device->device);
    if (expected == nullptr) {
      EXPECT_EQ(name, std::nullopt) << slot;
    } else {
      ASSERT_TRUE(name.has_value()) << slot;
      EXPECT_EQ(name->Full(), expected) << slot;
    }
    ++compared;
  }
  pci_cleanup(access);
  if (compared == 0) GTEST_SKIP() << "no PCI devices on this machine";
}

TEST(RegistryHost, TheSnapshotLeavesNoHandleOpen) {
  { sysinfo::TBriselSysInfo component(nullptr); }
  EXPECT_EQ(OpenHandles(), 0u);
}

}  // namespace
