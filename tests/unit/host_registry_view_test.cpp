// The host registry view over recorded machines (tests/fixtures/machines)
// and over small trees with broken sources: what each area publishes, in
// which type, what stays absent, and when the sources are read.
#include "platform/host/registry/host_registry_view.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/runtime/tregistry.h"
#include "platform/host/facts/distribution_facts.h"
#include "platform/host/facts/name_facts.h"
#include "platform/host/registry/registry_areas.h"
#include "platform/machine.h"
#include "sysinfo/brisel_sys_info.h"
#include "tests/unit/temporary_tree.h"

namespace {

using namespace platform;
using namespace platform::host;
namespace fs = std::filesystem;

// The folder of one recorded machine. Wrapped in a SourceRoot it becomes the root the view reads
// below, so the answers come from the recording and not from the machine that runs the tests.
std::string Machine(std::string_view name) { return std::string(VELMAR_FIXTURES) + "/machines/" + std::string(name); }

// CPUID that answers leaves 0 and 1 as a given processor does.
class RecordedProcessor final : public ProcessorInstructions {
 public:
  // A null vendor returns before either leaf is filled, which is how NoCpuid gets a processor
  // without answers. Any other vendor must have at least 12 characters, since the three copies
  // read exactly that many and look for no terminating zero.
  RecordedProcessor(const char* vendor, DWORD signature) {
    if (vendor == nullptr) return;
    // EAX of leaf 0 is the highest basic leaf a processor claims. It only has to admit leaf 1
    // here; CPUID() below answers the leaves above 1 with zeros whatever this says.
    leaf0_.eax = 0x16;
    // Leaf 0 spreads the vendor over EBX, EDX and ECX, in that order: "GenuineIntel" is stored as
    // "Genu", "ineI" and "ntel". Copying in the order EBX, ECX, EDX would swap the last two parts.
    std::memcpy(&leaf0_.ebx, vendor, 4);
    std::memcpy(&leaf0_.edx, vendor + 4, 4);
    std::memcpy(&leaf0_.ecx, vendor + 8, 4);
    // EAX of leaf 1 packs stepping, model and family with their extended parts, from which the
    // expected "x86 Family ..." texts follow.
    leaf1_.eax = signature;
  }
  CpuidResult CPUID(DWORD leaf) override { return leaf == 0 ? leaf0_ : leaf == 1 ? leaf1_ : CpuidResult{}; }
  std::uint64_t RDTSC() override { return 0; }

 private:
  CpuidResult leaf0_;
  CpuidResult leaf1_;
};

// A processor that answers no leaf at all.
RecordedProcessor NoCpuid() { return RecordedProcessor(nullptr, 0); }

// The bytes of a REG_SZ value. The terminating zero is part of the data and of its size, so "AB"
// becomes 41 42 00 and a value published without the zero compares unequal.
std::vector<BYTE> Text(std::string_view text) {
  std::vector<BYTE> bytes(text.begin(), text.end());
  bytes.push_back(0);
  return bytes;
}

// The bytes of a REG_MULTI_SZ value: every text ends in its own zero and one more zero ends the
// list. The single text "AB" becomes 41 42 00 00, and an empty list is one zero byte.
std::vector<BYTE> Texts(std::initializer_list<std::string_view> texts) {
  std::vector<BYTE> bytes;
  for (auto text : texts) {
    bytes.insert(bytes.end(), text.begin(), text.end());
    bytes.push_back(0);
  }
  bytes.push_back(0);
  return bytes;
}

// UTF-16 in little-endian order with a two-byte zero at the end: "AB" becomes 41 00 42 00 00 00.
// Each character simply gets a high byte of 0, which holds for ASCII only, so expected texts with
// other characters have to be spelled out as bytes.
std::vector<BYTE> Wide(std::string_view ascii) {
  std::vector<BYTE> bytes;
  for (char c : ascii) bytes.insert(bytes.end(), {static_cast<BYTE>(c), 0});
  bytes.insert(bytes.end(), {0, 0});
  return bytes;
}

// Stands for "no value" in place of a type. Zero would not do, because REG_NONE is 0 and a real
// type.
constexpr DWORD kAbsent = 0xFFFFFFFF;

// One expectation about one value. With kAbsent as the type ExpectFacts leaves the data
// uncompared, so such rows pass an empty list.
struct Fact {
  std::string key;
  std::string value;
  DWORD type;  // kAbsent: the value (or its key) is missing
  std::vector<BYTE> data;
};

// A value as the registry calls give it: its type and bytes, or absent.
struct Read {
  // Starting as absent lets ReadValue return at any failed step without setting anything.
  DWORD type = kAbsent;
  std::vector<BYTE> data;
};

// Opens the key, asks for the value's size, then for its bytes. A missing key and a missing value
// both come back as kAbsent; a test that has to tell them apart must open the key itself.
Read ReadValue(RegistryServices& registry, const std::string& key, const std::string& value) {
  HKEY handle = nullptr;
  Read read;
  if (registry.RegOpenKeyExA(HKEY_LOCAL_MACHINE, key.c_str(), 0, KEY_ALL_ACCESS, &handle) != ERROR_SUCCESS) return read;
  DWORD type = 0;
  DWORD size = 0;
  // With a null data pointer the call only reports type and size. The size then serves as the room
  // offered to the second call.
  if (registry.RegQueryValueExA(handle, value.c_str(), nullptr, &type, nullptr, &size) == ERROR_SUCCESS) {
    read.data.resize(size);
    // The type is taken over only once the bytes have arrived. If this second call fails, data
    // already has its size but the type still says absent, so callers must look at the type first.
    if (registry.RegQueryValueExA(handle, value.c_str(), nullptr, &type, read.data.data(), &size) == ERROR_SUCCESS)
      read.type = type;
  }
  // Reached whether or not the value was found, since only a failed open returns earlier. The
  // tests that expect OpenHandleCount() to be 0 after their reads depend on it.
  registry.RegCloseKey(handle);
  return read;
}

// Compares the type of every fact and the bytes only where a value is expected. The checks do not
// stop at a mismatch, so one run lists all the facts of a machine that differ.
void ExpectFacts(RegistryServices& registry, const std::vector<Fact>& facts) {
  for (const auto& fact : facts) {
    const Read read = ReadValue(registry, fact.key, fact.value);
    EXPECT_EQ(read.type, fact.type) << fact.key << " : " << fact.value;
    if (fact.type != kAbsent) {
      EXPECT_EQ(read.data, fact.data) << fact.key << " : " << fact.value << " = "
                                      << std::string(read.data.begin(), read.data.end());
    }
  }
}

const std::string kCurrentVersion = "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion";
const std::string kSystem = "HARDWARE\\DESCRIPTION\\System";
// Spelled in lower case at the front, unlike kSystem, although both lie in the same branch.
// Registry paths ignore case, and the root is still expected to count one HARDWARE key.
const std::string kProcessor = "hardware\\DESCRIPTION\\System\\CentralProcessor\\0";
const std::string kComputerName = "SYSTEM\\CurrentControlSet\\Control\\ComputerName\\ActiveComputerName";
const std::string kTimeZone = "SYSTEM\\CurrentControlSet\\Control\\TimeZoneInformation";
const std::string kVideoMap = "HARDWARE\\DEVICEMAP\\VIDEO";
// Built from kCurrentVersion, so it has to stay below that definition: constants of one source
// file are initialized in the order they are written. The key lies inside CurrentVersion, which is
// why opening that key also reads the network area.
const std::string kNetworkCard = kCurrentVersion + "\\NetworkCards\\1";
const std::string kEnum = "SYSTEM\\CurrentControlSet\\Enum";
const std::string kOdbc = "SOFTWARE\\ODBC\\ODBCINST.INI\\ODBC Core\\FileList";

// What is absent on every Linux machine.
std::vector<Fact> NeverPresent() {
  // The first six values belong to keys that do exist on all three recorded machines, so these
  // rows show that the value itself is left out, not just that its key is missing.
  return {{kCurrentVersion, "RegisteredOwner", kAbsent, {}},
          {kCurrentVersion, "RegisteredOrganization", kAbsent, {}},
          {kCurrentVersion, "ProductID", kAbsent, {}},
          {kSystem, "Identifier", kAbsent, {}},
          {kSystem, "VideoBiosVersion", kAbsent, {}},
          {kSystem, "VideoBiosDate", kAbsent, {}},
          {"SOFTWARE\\Microsoft\\DirectX", "InstalledVersion", kAbsent, {}},
          {"SOFTWARE\\Microsoft\\DirectX", "Version", kAbsent, {}},
          {"SOFTWARE\\Borland\\Database Engine", "DLLPATH", kAbsent, {}}};
}

// The processor's vendor and signature are given here beside the folder name, because CPUID is an
// instruction and the view gets its answers from a RecordedProcessor instead of from the recorded
// files.
struct RecordedMachine {
  const char* name;
  const char* vendor;
  DWORD signature;
  std::vector<Fact> facts;
};

std::vector<RecordedMachine> RecordedMachines() {
  const std::string i915 = "System\\CurrentControlSet\\Services\\i915\\Device0";
  const std::string amdgpu = "System\\CurrentControlSet\\Services\\amdgpu\\Device0";
  // A device's key below Enum is its bus, its numbers and its place on that bus: the PCI address
  // here, the USB port "3-2" for the headset.
  const std::string hda = kEnum + "\\PCI\\VEN_8086&DEV_A0C8&SUBSYS_22D817AA&REV_20\\0000:00:1f.3";
  const std::string headset = kEnum + "\\USB\\VID_046D&PID_0A44\\3-2";
  return {
      {"laptop-intel",
       "GenuineIntel",
       0x000806C1,
       {{kComputerName, "ComputerName", REG_SZ, Text("ilse-thinkpad")},
        {kTimeZone, "StandardName", REG_SZ, Text("Europe/Berlin")},
        {kProcessor, "VendorIdentifier", REG_SZ, Text("GenuineIntel")},
        {kProcessor, "Identifier", REG_SZ, Text("x86 Family 6 Model 140 Stepping 1")},
        {kCurrentVersion, "CurrentType", REG_SZ, Text("Ubuntu 22.04.4 LTS")},
        {kSystem, "SystemBiosVersion", REG_MULTI_SZ, Texts({"LENOVO - N32ET86W (1.62 )"})},
        {kSystem, "SystemBiosDate", REG_SZ, Text("07/12/23")},
        {kVideoMap, "\\Device\\Video0", REG_SZ, Text("\\REGISTRY\\Machine\\" + i915)},
        {i915, "HardwareInformation.AdapterString", REG_BINARY,
         Wide("Intel Corporation TigerLake-LP GT2 [Iris Xe Graphics]")},
        {i915, "HardwareInformation.ChipType", REG_BINARY, Wide("TigerLake-LP GT2 [Iris Xe Graphics]")},
        {i915, "HardwareInformation.DacType", kAbsent, {}},
        {i915, "HardwareInformation.MemorySize", kAbsent, {}},
        {kNetworkCard, "Description", REG_SZ, Text("Intel Corporation Ethernet Connection (13) I219-LM")},
        {hda, "FunctionDesc", REG_SZ, Text("Audio")},
        {hda, "DeviceDesc", REG_SZ, Text("Intel Corporation Tiger Lake-LP Smart Sound Technology Audio Controller")},
        {kOdbc, "ODBC32.DLL", REG_SZ, Text("C:\\usr\\lib\\x86_64-linux-gnu\\libodbc.so.2")}}},
      {"desktop-amd",
       "AuthenticAMD",
       0x00A20F10,
       {{kComputerName, "ComputerName", REG_SZ, Text("werkbank")},
        {kTimeZone, "StandardName", REG_SZ, Text("Europe/Vienna")},
        {kProcessor, "VendorIdentifier", REG_SZ, Text("AuthenticAMD")},
        {kProcessor, "Identifier", REG_SZ, Text("x86 Family 25 Model 33 Stepping 0")},
        {kCurrentVersion, "CurrentType", REG_SZ, Text("Fedora Linux 39 (Workstation Edition)")},
        {kSystem, "SystemBiosVersion", REG_MULTI_SZ, Texts({"American Megatrends International, LLC. - 1.A0"})},
        {kSystem, "SystemBiosDate", REG_SZ, Text("11/15/23")},
        {kVideoMap, "\\Device\\Video0", REG_SZ, Text("\\REGISTRY\\Machine\\" + amdgpu)},
        {amdgpu, "HardwareInformation.AdapterString", REG_BINARY,
         Wide("Advanced Micro Devices, Inc. [AMD/ATI] Navi 23 [Radeon RX 6600/6600 XT/6600M]")},
        // 8 GiB does not fit the 4-byte value: it holds the largest number it can.
        {amdgpu, "HardwareInformation.MemorySize", REG_BINARY, {0xFF, 0xFF, 0xFF, 0xFF}},
        {kNetworkCard, "Description", REG_SZ,
         Text("Realtek Semiconductor Co., Ltd. RTL8111/8168/8411 PCI Express Gigabit Ethernet Controller")},
        {headset, "FunctionDesc", REG_SZ, Text("Audio")},
        {headset, "DeviceDesc", REG_SZ, Text("Logitech, Inc. Headset H390")},
        // A configuration file without the driver manager's library.
        {kOdbc, "ODBC32.DLL", kAbsent, {}}}},
      {"minimal-vm",
       "AuthenticAMD",
       0x00060FB1,
       {{kComputerName, "ComputerName", REG_SZ, Text("vm-0417")},
        {kTimeZone, "StandardName", REG_SZ, Text("Etc/UTC")},
        {kProcessor, "Identifier", REG_SZ, Text("x86 Family 15 Model 107 Stepping 1")},
        {kCurrentVersion, "CurrentType", REG_SZ, Text("Debian GNU/Linux 12 (bookworm)")},
        {kSystem, "SystemBiosVersion", kAbsent, {}},
        {kSystem, "SystemBiosDate", kAbsent, {}},
        {kVideoMap, "\\Device\\Video0", kAbsent, {}},
        {kNetworkCard, "Description", REG_SZ, Text("Red Hat, Inc. Virtio 1.0 network device")},
        {kOdbc, "ODBC32.DLL", kAbsent, {}}}},
  };
}

TEST(HostRegistryView, EachRecordedMachinePublishesItsFactsInThePlatformsTypes) {
  for (const auto& machine : RecordedMachines()) {
    SCOPED_TRACE(machine.name);
    // Declared before the view that is handed it, and therefore destroyed after it.
    RecordedProcessor processor(machine.vendor, machine.signature);
    HostRegistryView view(SourceRoot(Machine(machine.name)), processor);
    ExpectFacts(view, machine.facts);
    // Run on the same view after the machine's own facts, so the areas these keys belong to have
    // been read by then and absence cannot come from an area not yet loaded.
    ExpectFacts(view, NeverPresent());
    EXPECT_EQ(view.OpenHandleCount(), 0u);
  }
}

TEST(HostRegistryView, AMachineWithoutSoundCardsOrDisplayHasNoSuchKeys) {
  RecordedProcessor processor = NoCpuid();
  // The processor comes from NoCpuid and not from the recording's signature, which is what makes
  // CentralProcessor missing along with the sound and display keys.
  HostRegistryView view(SourceRoot(Machine("minimal-vm")), processor);
  HKEY key = nullptr;
  for (const char* path : {"SYSTEM\\CurrentControlSet\\Enum", "HARDWARE\\DEVICEMAP\\VIDEO",
                           "SYSTEM\\CurrentControlSet\\Services", "hardware\\DESCRIPTION\\System\\CentralProcessor"}) {
    // The keys themselves must be missing, not merely empty. A failed open hands out no handle, so
    // there is nothing to close.
    EXPECT_EQ(view.RegOpenKeyExA(HKEY_LOCAL_MACHINE, path, 0, KEY_ALL_ACCESS, &key), ERROR_FILE_NOT_FOUND) << path;
  }
}

// The snapshot's own reads, through the accessor and the value search.
class HostRegistrySnapshotReads : public ::testing::Test {
 protected:
  // Builds from the bottom up: the processor, the view over it, the machine that points to the
  // view, and last the ScopedMachine that installs it. TRegistry and FindKeyByValue are given no
  // registry by the tests, so they work on the installed one. Meant for one call per test: a
  // second would destroy the processor while the first view still exists.
  void Install(const char* machine, const char* vendor, DWORD signature) {
    processor_ = std::make_unique<RecordedProcessor>(vendor, signature);
    view_ = std::make_unique<HostRegistryView>(SourceRoot(Machine(machine)), *processor_);
    // A plain pointer: view_ keeps the ownership and must live for as long as the machine is
    // installed.
    machine_.registry = view_.get();
    scoped_ = std::make_unique<ScopedMachine>(machine_);
  }
  // Takes the machine out of use before the view behind it goes away.
  void TearDown() override { scoped_.reset(); }

  // The order of these members matters. They are destroyed from the last to the first, so the
  // scope goes before the machine and the view, and the view before its processor.
  std::unique_ptr<RecordedProcessor> processor_;
  std::unique_ptr<HostRegistryView> view_;
  platform::Machine machine_;
  std::unique_ptr<ScopedMachine> scoped_;
};

TEST_F(HostRegistrySnapshotReads, FindTheSoundCardAndReadTheAdapterAsTheSnapshotDoes) {
  Install("laptop-intel", "GenuineIntel", 0x000806C1);
  std::string found;
  // The search starts at kEnum and answers with the whole path of the key whose FunctionDesc is
  // "Audio", not with the part below kEnum, so the result can be opened from the root.
  EXPECT_EQ(sysinfo::TBriselSysInfo::FindKeyByValue(kEnum, "FunctionDesc", "Audio", found),
            kEnum + "\\PCI\\VEN_8086&DEV_A0C8&SUBSYS_22D817AA&REV_20\\0000:00:1f.3");

  TRegistry registry;
  registry.SetRootKey(HKEY_LOCAL_MACHINE);
  // An ASSERT, since every read that follows needs the open key.
  ASSERT_TRUE(registry.OpenKey(kSystem));
  // A list of texts fails the 106-byte raw read: the BIOS copyright stays empty there.
  BYTE bios[106];
  EXPECT_THROW(registry.ReadBinaryData("SystemBiosVersion", bios, sizeof bios), ERegistryException);
  EXPECT_EQ(registry.ReadString("SystemBiosDate"), "07/12/23");
  registry.CloseKey();

  ASSERT_TRUE(registry.OpenKey(kVideoMap));
  const std::string devicePath = registry.ReadString("\\Device\\Video0");
  registry.CloseKey();
  // The stored path starts with \REGISTRY\Machine\, the system's own name for HKEY_LOCAL_MACHINE,
  // while OpenKey wants a path below that root. "Machine\" has 8 characters, so cutting 8 past its
  // position leaves System\CurrentControlSet\Services\i915\Device0.
  ASSERT_TRUE(registry.OpenKey(devicePath.substr(devicePath.find("Machine\\") + 8)));
  BYTE adapter[255];
  // The returned size counts bytes, not characters: this name has 53 characters and with its zero
  // takes 108 bytes, well within the 255 offered.
  const int size = registry.ReadBinaryData("HardwareInformation.AdapterString", adapter, sizeof adapter);
  EXPECT_EQ(sysinfo::TBriselSysInfo::WideBytesToText(adapter, size),
            "Intel Corporation TigerLake-LP GT2 [Iris Xe Graphics]");
  registry.CloseKey();
  // Covers the search as well as the reads above: a handle that FindKeyByValue left open on any
  // key it visited would show here.
  EXPECT_EQ(view_->OpenHandleCount(), 0u);
}

TEST_F(HostRegistrySnapshotReads, TheSearchFindsAUsbSoundCard) {
  Install("desktop-amd", "AuthenticAMD", 0x00A20F10);
  std::string found;
  // The key lies three levels below Enum, bus then numbers then port, so the search has to descend
  // through keys that have no FunctionDesc to reach it.
  EXPECT_EQ(sysinfo::TBriselSysInfo::FindKeyByValue(kEnum, "FunctionDesc", "Audio", found),
            kEnum + "\\USB\\VID_046D&PID_0A44\\3-2");
  EXPECT_EQ(view_->OpenHandleCount(), 0u);
}

// --- When sources are read.

std::vector<std::string> ReadAreas(const HostRegistryView& view) {
  // The names of the areas read so far, in the order Costs() lists them. The expected lists must
  // keep that order, because they are compared as sequences. Asking must not cause a read itself;
  // the test below checks this by finding the list empty on a new view.
  std::vector<std::string> read;
  for (const auto& cost : view.Costs())
    if (cost.read) read.emplace_back(cost.area);
  return read;
}

TEST(HostRegistryView, ReadsNothingBeforeAKeyIsOpenedAndThenOnlyTheAreasThatReachIt) {
  struct Case {
    std::string path;
    std::vector<std::string> areas;
  };
  // An area counts as reaching a key when it publishes in that key or below it. CurrentVersion
  // therefore brings in the network area through NetworkCards\1, while opening NetworkCards\1 does
  // not bring in the version area that publishes above it. The last row, the root under an empty
  // path, shows the full order of the areas.
  const std::vector<Case> cases = {
      {kTimeZone, {"time zone"}},
      {kNetworkCard, {"network"}},
      {kCurrentVersion, {"version", "network"}},
      {kProcessor, {"processor"}},
      {kSystem, {"processor", "firmware"}},
      {"SOFTWARE\\Microsoft\\DirectX", {}},
      {"SYSTEM\\CurrentControlSet\\Services\\i915\\Device0", {"video"}},
      {"SYSTEM", {"computer name", "time zone", "video", "sound"}},
      {"software\\odbc", {"ODBC"}},
      {"", {"computer name", "time zone", "processor", "version", "firmware", "video", "network", "sound", "ODBC"}},
  };
  for (const auto& c : cases) {
    RecordedProcessor processor("GenuineIntel", 0x000806C1);
    // A new view for every row, since an area once read stays marked as read and would show up in
    // the rows after it.
    HostRegistryView view(SourceRoot(Machine("laptop-intel")), processor);
    EXPECT_TRUE(ReadAreas(view).empty());
    HKEY key = nullptr;
    // The result is not checked because rows may name a key that no area publishes; what matters
    // is which sources the attempt read. Only an open that succeeded has a handle to close.
    if (view.RegOpenKeyExA(HKEY_LOCAL_MACHINE, c.path.c_str(), 0, KEY_ALL_ACCESS, &key) == ERROR_SUCCESS)
      view.RegCloseKey(key);
    EXPECT_EQ(ReadAreas(view), c.areas) << c.path;
  }
}

TEST(HostRegistryView, EnumeratingTheRootReadsEveryArea) {
  RecordedProcessor processor("GenuineIntel", 0x000806C1);
  HostRegistryView view(SourceRoot(Machine("laptop-intel")), processor);
  DWORD subKeys = 0;
  // The root is queried directly, with no open before it, so this checks that counting subkeys
  // loads the areas too. A count taken earlier would miss keys that are still to be published.
  ASSERT_EQ(view.RegQueryInfoKeyA(HKEY_LOCAL_MACHINE, nullptr, nullptr, nullptr, &subKeys, nullptr, nullptr, nullptr,
                                  nullptr, nullptr, nullptr, nullptr),
            ERROR_SUCCESS);
  // Three, although the paths used in these tests spell the first part as "SYSTEM", "System" and
  // "hardware": a difference in case must not create a second key.
  EXPECT_EQ(subKeys, 3u);  // SYSTEM, HARDWARE, SOFTWARE
  EXPECT_EQ(ReadAreas(view).size(), view.Costs().size());
}

TEST(HostRegistryView, AKeyBelowAnOpenHandleIsThere) {
  RecordedProcessor processor("GenuineIntel", 0x000806C1);
  HostRegistryView view(SourceRoot(Machine("laptop-intel")), processor);
  HKEY control = nullptr;
  HKEY enumKey = nullptr;
  ASSERT_EQ(view.RegOpenKeyExA(HKEY_LOCAL_MACHINE, "SYSTEM\\CurrentControlSet", 0, KEY_ALL_ACCESS, &control),
            ERROR_SUCCESS);
  // The path is resolved below the handle, giving SYSTEM\CurrentControlSet\Enum\PCI. The sound
  // area's keys must be found this way too, not only by a full path from the root.
  EXPECT_EQ(view.RegOpenKeyExA(control, "Enum\\PCI", 0, KEY_ALL_ACCESS, &enumKey), ERROR_SUCCESS);
  view.RegCloseKey(enumKey);
  view.RegCloseKey(control);
}

// --- Small trees for broken and unusual sources.

class Tree {
 public:
  const std::string& Root() const { return tree_.Root(); }

  // Like the other building methods it returns the tree itself, so a whole machine can be written
  // as one chain.
  Tree& Write(const std::string& path, std::string_view content) {
    tree_.Write(path, content);
    return *this;
  }
  Tree& Folder(const std::string& path) {
    tree_.Folder(path);
    return *this;
  }
  // A link as sysfs makes them: relative to the link's own folder.
  Tree& Link(const std::string& path, const std::string& target) {
    const fs::path link = Root() + path;
    fs::create_directories(link.parent_path());
    // Both paths are given as seen from inside the tree, without Root(). From /sys/class/net/eth0
    // to /sys/devices/x the link becomes ../../devices/x, which stays inside the temporary folder
    // wherever that lies. The target need not exist yet.
    fs::create_symlink(fs::path(target).lexically_relative(fs::path(path).parent_path()), link);
    return *this;
  }
  // Stores the target exactly as given, without Root() in front. Followed by the file system such
  // a link leaves the tree, so it suits cases where only the link's text counts or where following
  // it has to be refused.
  Tree& AbsoluteLink(const std::string& path, const std::string& target) {
    const fs::path link = Root() + path;
    fs::create_directories(link.parent_path());
    fs::create_symlink(target, link);
    return *this;
  }
  // A PCI device with its identity and driver.
  Tree& Pci(const std::string& path, const char* vendor, const char* device, const char* classCode,
            const char* driver = "drv") {
    // The identity texts are written unchecked, so a test can pass a class such as "garbage" to
    // see how it is received.
    Write(path + "/vendor", vendor).Write(path + "/device", device).Write(path + "/class", classCode);
    // The driver's folder is created so that the driver link below has something to lead to. Its
    // last part is the driver's name: "i915" in the video test returns as the service in the
    // adapter's key.
    Write(path + "/revision", "0x01\n").Folder("/sys/bus/pci/drivers/" + std::string(driver));
    return Link(path + "/subsystem", "/sys/bus/pci")
        .Link(path + "/driver", "/sys/bus/pci/drivers/" + std::string(driver));
  }
  // Lays an interface out as sysfs does: the entry lies under its device, links back to it, and is
  // reached through /sys/class/net. An interface without a device, such as lo, cannot be made with
  // this and is written by hand.
  Tree& Net(const std::string& name, const std::string& device, const char* ifindex) {
    const std::string entry = device + "/net/" + name;
    return Write(entry + "/ifindex", ifindex).Link(entry + "/device", device).Link("/sys/class/net/" + name, entry);
  }

 private:
  velmar::testing::TemporaryTree tree_;
};

// A small database in the format of pci.ids and usb.ids: a vendor starts its line, a device has
// one tab in front and a subsystem two. The tests use it for both files, so the numbers of either
// bus are found in it.
constexpr const char* kIds =
    "# excerpt\n"
    "8086  Intel Corporation\n"
    "\t100e  82540EM Gigabit Ethernet Controller\n"
    "\t\t8086 001e  PRO/1000 MT Desktop Adapter\n"
    "\t10d3  82574L Gigabit Ethernet Controller\n"
    "\t9a49  TigerLake-LP GT2 [Iris Xe Graphics]\n"
    "0bda  Realtek Semiconductor Corp.\n"
    "\t8153  RTL8153 Gigabit Ethernet Adapter\n";

// Makes a new view for every read, so a test may change the tree between two calls and see the
// change. The processor gives no answers, which keeps CPUID out of these results.
Read ReadIn(const Tree& tree, const std::string& key, const std::string& value) {
  RecordedProcessor processor = NoCpuid();
  HostRegistryView view(SourceRoot(tree.Root()), processor);
  return ReadValue(view, key, value);
}

// Meant for REG_SZ alone: every other type reads as "<absent>", a list of texts included. The data
// is taken up to its first zero, so it relies on the terminating zero being there. An empty text
// stays distinct from an absent one.
std::string TextOf(const Read& read) {
  return read.type == REG_SZ ? std::string(reinterpret_cast<const char*>(read.data.data())) : "<absent>";
}

TEST(HostRegistryView, BrokenSourcesLeaveTheirFactAbsent) {
  struct Case {
    const char* what;
    std::vector<std::pair<std::string, std::string>> files;
    std::string key;
    std::string value;
  };
  // The host name with a zero byte in it is given its length, 4, since a string made from the
  // literal alone would end at that zero. The literal "\x7f" stands apart from "ELF" because E is
  // a hexadecimal digit and would join the escape. In the zone case /etc/localtime is a plain
  // file, so there is no link target to take a name from.
  const std::vector<Case> cases = {
      {"empty host name", {{"/proc/sys/kernel/hostname", ""}}, kComputerName, "ComputerName"},
      {"blank host name", {{"/proc/sys/kernel/hostname", "\n"}}, kComputerName, "ComputerName"},
      {"no host name set", {{"/proc/sys/kernel/hostname", "(none)\n"}}, kComputerName, "ComputerName"},
      {"garbage host name",
       {{"/proc/sys/kernel/hostname", std::string("a\0\x01\x7f", 4)}},
       kComputerName,
       "ComputerName"},
      {"empty zone, copied zone file",
       {{"/etc/timezone", ""}, {"/etc/localtime", "TZif2..."}},
       kTimeZone,
       "StandardName"},
      {"empty os-release", {{"/etc/os-release", ""}}, kCurrentVersion, "CurrentType"},
      {"os-release cut inside a quote",
       {{"/etc/os-release", "PRETTY_NAME=\"Debian GNU/Li"}},
       kCurrentVersion,
       "CurrentType"},
      {"garbage os-release",
       {{"/etc/os-release", std::string("\x7f"
                                        "ELF\x02\x01\0\0PRETTY_NAME=\x1b[1m",
                                        19)}},
       kCurrentVersion,
       "CurrentType"},
      {"BIOS date in another form", {{"/sys/class/dmi/id/bios_date", "2023-07-12\n"}}, kSystem, "SystemBiosDate"},
      {"BIOS date cut short", {{"/sys/class/dmi/id/bios_date", "07/1"}}, kSystem, "SystemBiosDate"},
      {"empty BIOS version", {{"/sys/class/dmi/id/bios_version", "\n"}}, kSystem, "SystemBiosVersion"},
  };
  for (const auto& c : cases) {
    Tree tree;
    for (const auto& [path, content] : c.files) tree.Write(path, content);
    EXPECT_EQ(TextOf(ReadIn(tree, c.key, c.value)), "<absent>") << c.what;
    // Needed beside the check above, because TextOf gives "<absent>" for anything but REG_SZ: a
    // BIOS version wrongly published as a list of texts would be noticed only here.
    EXPECT_EQ(ReadIn(tree, c.key, c.value).type, kAbsent) << c.what;
  }
}

TEST(HostRegistryView, AHostNameThatCannotBeUsedLeavesTheKeyForTheNameCall) {
  // In turn: no file, an empty one, the kernel's text for no name, an escape sequence, and the
  // control character U+0085 in UTF-8. That last literal is split so that the b of "break" is not
  // read as part of the \x85 escape.
  const std::optional<std::string> names[] = {std::nullopt, "", "(none)\n", std::string("vm\x1b[2J\n"),
                                              "vm\xC2\x85"
                                              "break\n"};
  for (const auto& name : names) {
    Tree tree;
    // The folder is there in each case, so the first one lacks only the file itself.
    tree.Folder("/proc/sys/kernel");
    if (name) tree.Write("/proc/sys/kernel/hostname", *name);
    RecordedProcessor processor = NoCpuid();
    HostRegistryView view(SourceRoot(tree.Root()), processor);
    HKEY key = nullptr;
    // Opened here directly because ReadValue cannot tell a missing key from a missing value, and
    // the rule is that the key exists while its value does not.
    ASSERT_EQ(view.RegOpenKeyExA(HKEY_LOCAL_MACHINE, kComputerName.c_str(), 0, KEY_ALL_ACCESS, &key), ERROR_SUCCESS)
        << testing::PrintToString(name);
    view.RegCloseKey(key);
    EXPECT_EQ(ReadValue(view, kComputerName, "ComputerName").type, kAbsent) << testing::PrintToString(name);
  }
}

TEST(HostRegistryView, TheRecordedBrokenTreesBuildWithoutFacts) {
  for (const char* name : {"empty", "garbage", "truncated"}) {
    RecordedProcessor processor = NoCpuid();
    HostRegistryView view(SourceRoot(std::string(VELMAR_FIXTURES) + "/broken/" + name), processor);
    DWORD subKeys = 0;
    // Querying the root makes the view read all its areas at once, so no broken source may make
    // the call fail.
    EXPECT_EQ(view.RegQueryInfoKeyA(HKEY_LOCAL_MACHINE, nullptr, nullptr, nullptr, &subKeys, nullptr, nullptr, nullptr,
                                    nullptr, nullptr, nullptr, nullptr),
              ERROR_SUCCESS)
        << name;
    // A cut host name is still a name; everything else is missing.
    EXPECT_LE(subKeys, 1u) << name;
    EXPECT_EQ(ReadValue(view, kTimeZone, "StandardName").type, kAbsent) << name;
  }
}

TEST(HostRegistryView, TheZoneComesFromTheLinkWhenTheZoneFileSaysNothing) {
  Tree tree;
  // The zone file holds two control bytes, no usable name, so the link has to answer. Its target
  // is not in the tree: only the text is used, and the leading "right/" is dropped from the zone.
  tree.Write("/etc/timezone", std::string("\x01\x02", 2))
      .AbsoluteLink("/etc/localtime", "/usr/share/zoneinfo/right/Asia/Tokyo");
  EXPECT_EQ(TextOf(ReadIn(tree, kTimeZone, "StandardName")), "Asia/Tokyo");
}

TEST(HostRegistryView, TheNetworkAdapterIsTheFirstCardTheKernelRegistered) {
  Tree tree;
  // The lowest ifindex decides: eth1 with 2 comes before eth0 with 3, though its name sorts later.
  // lo has 1, the lowest of all, but no device link, and so is not taken for a card.
  tree.Write("/usr/share/misc/pci.ids", kIds)
      .Pci("/sys/devices/pci0000:00/0000:00:03.0", "0x8086", "0x100e", "0x020000")
      .Pci("/sys/devices/pci0000:00/0000:00:04.0", "0x8086", "0x10d3", "0x020000")
      // eth0 sorts first by name, but eth1 was registered first.
      .Net("eth0", "/sys/devices/pci0000:00/0000:00:03.0", "3\n")
      .Net("eth1", "/sys/devices/pci0000:00/0000:00:04.0", "2\n")
      .Write("/sys/devices/virtual/net/lo/ifindex", "1\n")
      .Link("/sys/class/net/lo", "/sys/devices/virtual/net/lo");
  EXPECT_EQ(TextOf(ReadIn(tree, kNetworkCard, "Description")), "Intel Corporation 82574L Gigabit Ethernet Controller");

  // An index that does not read puts its interface after the others.
  tree.Write("/sys/devices/pci0000:00/0000:00:04.0/net/eth1/ifindex", "two\n");
  // With "two" unreadable eth1 drops behind eth0, and the other card is named. ReadIn's new view
  // is what picks up the rewritten file.
  EXPECT_EQ(TextOf(ReadIn(tree, kNetworkCard, "Description")), "Intel Corporation 82540EM Gigabit Ethernet Controller");
}

TEST(HostRegistryView, AUsbNetworkAdapterIsNamedFromTheUsbDatabase) {
  Tree tree;
  const std::string controller = "/sys/devices/pci0000:00/0000:00:14.0";
  const std::string device = controller + "/usb2/2-1";
  // The interface's device link leads to 2-1:1.0, which has no idVendor; the numbers lie one
  // folder up, in 2-1. The PCI controller further up is in the database as well, so a walk that
  // passed the USB device by would give the name of 8086:9a49 instead.
  tree.Write("/usr/share/misc/pci.ids", kIds)
      .Write("/usr/share/misc/usb.ids", kIds)
      .Pci(controller, "0x8086", "0x9a49", "0x0c0330")
      .Folder("/sys/bus/usb")
      .Link(device + "/subsystem", "/sys/bus/usb")
      .Link(device + "/2-1:1.0/subsystem", "/sys/bus/usb")
      .Write(device + "/idVendor", "0bda\n")
      .Write(device + "/idProduct", "8153\n")
      .Net("enx00e04c680001", device + "/2-1:1.0", "2\n");
  EXPECT_EQ(TextOf(ReadIn(tree, kNetworkCard, "Description")),
            "Realtek Semiconductor Corp. RTL8153 Gigabit Ethernet Adapter");
}

TEST(HostRegistryView, ALinkThatLeadsOutOfTheTreeIsNoDevice) {
  Tree tree;
  const std::string entry = "/sys/devices/virtual/net/eth0";
  // The link's absolute target would be looked up on the machine running the test, which may well
  // have a device at that address. The view must not follow it out of the root, so the card stays
  // without a description.
  tree.Write("/usr/share/misc/pci.ids", kIds)
      .Write(entry + "/ifindex", "2\n")
      .AbsoluteLink(entry + "/device", "/sys/devices/pci0000:00/0000:00:03.0")
      .Link("/sys/class/net/eth0", entry);
  EXPECT_EQ(ReadIn(tree, kNetworkCard, "Description").type, kAbsent);
}

TEST(HostRegistryView, VideoMemoryAndNamesFollowWhatTheDriverAndDatabaseGive) {
  struct Case {
    const char* what;
    std::string vram;  // empty: no such file
    std::string ids;
    DWORD memoryType;
    std::vector<BYTE> memory;
    DWORD adapterType;
  };
  // 2147483648 is 0x80000000, stored lowest byte first as 00 00 00 80. The cut database ends in
  // "9a4", three digits of 9a49, which must not pass for an entry. Memory and name fail
  // independently: without a memory report the adapter's name is still published.
  const std::vector<Case> cases = {
      {"2 GiB", "2147483648\n", kIds, REG_BINARY, {0x00, 0x00, 0x00, 0x80}, REG_BINARY},
      {"no report", "", kIds, kAbsent, {}, REG_BINARY},
      {"garbage report", "lots\n", kIds, kAbsent, {}, REG_BINARY},
      {"database cut inside the device line", "", "8086  Intel Corporation\n\t9a4", kAbsent, {}, kAbsent},
      {"empty database", "", "", kAbsent, {}, kAbsent},
  };
  const std::string gpu = "/sys/devices/pci0000:00/0000:00:02.0";
  const std::string adapter = "System\\CurrentControlSet\\Services\\i915\\Device0";
  for (const auto& c : cases) {
    Tree tree;
    tree.Write("/usr/share/misc/pci.ids", c.ids)
        .Pci(gpu, "0x8086", "0x9a49", "0x030000", "i915")
        .Link(gpu + "/drm/card0/device", gpu)
        .Link("/sys/class/drm/card0", gpu + "/drm/card0");
    // Leaves the file out altogether, which is a different case from a file with unreadable
    // content.
    if (!c.vram.empty()) tree.Write(gpu + "/mem_info_vram_total", c.vram);
    // Expected in every row: the map entry depends on the card and its driver alone, so neither a
    // missing name nor a missing memory size may remove it.
    EXPECT_EQ(TextOf(ReadIn(tree, kVideoMap, "\\Device\\Video0")), "\\REGISTRY\\Machine\\" + adapter) << c.what;
    const Read memory = ReadIn(tree, adapter, "HardwareInformation.MemorySize");
    EXPECT_EQ(memory.type, c.memoryType) << c.what;
    if (c.memoryType != kAbsent) {
      EXPECT_EQ(memory.data, c.memory) << c.what;
    }
    EXPECT_EQ(ReadIn(tree, adapter, "HardwareInformation.AdapterString").type, c.adapterType) << c.what;
  }
}

TEST(HostRegistryView, ADisplayCardOnAnythingButADisplayControllerIsNoAdapter) {
  Tree tree;
  const std::string device = "/sys/devices/pci0000:00/0000:00:04.0";
  // Apart from its class text the device is complete, with a driver, a known name and a DRM card.
  // The class alone tells a display controller, 0x030000 in the test above, so one that does not
  // read has to count as none.
  tree.Write("/usr/share/misc/pci.ids", kIds)
      .Pci(device, "0x8086", "0x9a49", "garbage")
      .Link(device + "/drm/card0/device", device)
      .Link("/sys/class/drm/card0", device + "/drm/card0");
  EXPECT_EQ(ReadIn(tree, kVideoMap, "\\Device\\Video0").type, kAbsent);
}

// --- Parsers.

TEST(HostRegistryParsers, ProcessorSignatures) {
  // In 0x000906EA the lowest digit A is stepping 10, E the model and 6 the family; the 9 is the
  // extended model, so the model is 9 * 16 + 14 = 158. In 0x00A20F12 the family is 15 + 10 = 25
  // and the model 2 * 16 + 1 = 33. On family 5 the extended model is ignored: 0x00010543 stays
  // model 4.
  struct Case {
    DWORD signature;
    const char* identifier;
  };
  const Case cases[] = {
      {0x00000633, "x86 Family 6 Model 3 Stepping 3"},  // the extended model counts on family 6 ...
      {0x000906EA, "x86 Family 6 Model 158 Stepping 10"},
      {0x00A20F12, "x86 Family 25 Model 33 Stepping 2"},  // ... and the extended family on family 15
      {0x00020F51, "x86 Family 15 Model 37 Stepping 1"},
      {0x00010543, "x86 Family 5 Model 4 Stepping 3"},  // elsewhere the extended model does not
  };
  for (const auto& c : cases)
    EXPECT_EQ(CpuidIdentifier({c.signature, 0, 0, 0}), c.identifier) << std::hex << c.signature;
  // Registers full of zeros spell no vendor, and the answer must be none rather than an empty or
  // zero-filled text.
  EXPECT_EQ(CpuidVendor(CpuidResult{}), std::nullopt);
}

TEST(HostRegistryParsers, ProcessorKeysNeedAnAnsweringProcessor) {
  engine::RegistryTree tree;
  ValueOrigins origins;
  // Both leaves are empty, as from a processor that answers nothing. No key at all may be made,
  // yet the reasons have to be recorded in origins.
  AddProcessorKeys(tree, {}, {}, origins);
  EXPECT_EQ(tree.Root().SubkeyCount(), 0u);
  // Each value left out says why, for the report of sources.
  const auto vendor = origins.find(ValuePlace(reg::kFirstProcessorKey, reg::kVendorIdentifier));
  // Stops the test before the iterator is dereferenced below.
  ASSERT_NE(vendor, origins.end());
  EXPECT_FALSE(vendor->second.found);
  EXPECT_EQ(vendor->second.text, "the processor names no vendor on CPUID leaf 0");
}

TEST(HostRegistryParsers, DistributionNames) {
  struct Case {
    const char* text;
    std::optional<std::string> name;
  };
  // PRETTY_NAME wins wherever it stands; without it, or when it is empty, NAME is used, followed
  // by VERSION if there is one. A VERSION alone is no name. The third row also has leading blanks,
  // single quotes and a carriage return at the line's end, none of which may reach the result.
  const Case cases[] = {
      {"NAME=\"Fedora Linux\"\nVERSION=\"39 (Workstation Edition)\"\n", "Fedora Linux 39 (Workstation Edition)"},
      {"NAME=Arch\n", "Arch"},
      {"# comment\n  PRETTY_NAME='Alpine Linux v3.19'  \r\nNAME=x\n", "Alpine Linux v3.19"},
      {"PRETTY_NAME=\"Say \\\"hi\\\"\"\n", "Say \"hi\""},
      {"PRETTY_NAME=\"\"\nNAME=Gentoo\n", "Gentoo"},
      {"VERSION=12\n", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(DistributionName(c.text), c.name) << c.text;
}

TEST(HostRegistryParsers, ZonesOfLinkTargets) {
  // The zone is whatever follows "zoneinfo/", for absolute and relative targets alike, less a
  // leading "posix/". With nothing after that folder, or no such folder in the target, there is no
  // zone.
  EXPECT_EQ(ZoneOfLinkTarget("/usr/share/zoneinfo/Europe/Berlin"), "Europe/Berlin");
  EXPECT_EQ(ZoneOfLinkTarget("../usr/share/zoneinfo/posix/Etc/UTC"), "Etc/UTC");
  EXPECT_EQ(ZoneOfLinkTarget("/usr/share/zoneinfo/"), std::nullopt);
  EXPECT_EQ(ZoneOfLinkTarget("/etc/alternatives/localtime"), std::nullopt);
}

TEST(HostRegistryParsers, BiosDates) {
  // Only the form of two, two and four digits with slashes is taken, and the century is dropped
  // from the year. A date that is already short is refused like any other form, not passed
  // through.
  EXPECT_EQ(ShortBiosDate("07/12/2023"), "07/12/23");
  EXPECT_EQ(ShortBiosDate("12/31/1999"), "12/31/99");
  for (const char* bad : {"7/12/2023", "07/12/23", "07-12-2023", "0a/12/2023", ""})
    EXPECT_EQ(ShortBiosDate(bad), std::nullopt) << bad;
}

TEST(HostRegistryParsers, WideTextWithItsTerminatingZero) {
  EXPECT_EQ(Utf16LeText("AB"), (std::vector<BYTE>{'A', 0, 'B', 0, 0, 0}));
  // C3 A9 decodes to 0xE9, a single unit. The next line needs two: U+1F600 less 0x10000 is 0xF600,
  // whose upper ten bits 0x3D give D83D and lower ten 0x200 give DE00, each stored low byte first.
  EXPECT_EQ(Utf16LeText("\xC3\xA9"), (std::vector<BYTE>{0xE9, 0, 0, 0}));                         // é
  EXPECT_EQ(Utf16LeText("\xF0\x9F\x98\x80"), (std::vector<BYTE>{0x3D, 0xD8, 0x00, 0xDE, 0, 0}));  // a surrogate pair
  EXPECT_EQ(Utf16LeText("\xE9!"), (std::vector<BYTE>{0xE9, 0, '!', 0, 0, 0}));      // not UTF-8: taken as Latin-1
  EXPECT_EQ(Utf16LeText("\xE2\x82"), (std::vector<BYTE>{0xE2, 0, 0x82, 0, 0, 0}));  // a sequence cut short
  // Bytes that begin no well-formed sequence, and the forms UTF-8 forbids,
  // are one Latin-1 character each.
  struct Case {
    // Decoded without checks, C0 AF and E0 80 AF would both become a slash, ED A0 80 the lone
    // surrogate D800, and F4 90 80 80 the number 0x110000. The expected bytes show that the
    // continuation bytes after a refused lead are kept as well, one character each.
    std::string_view text;
    std::vector<BYTE> wide;
  } const notUtf8[] = {
      {"\xF5\x80\x80", {0xF5, 0, 0x80, 0, 0x80, 0, 0, 0}},                    // no lead byte above F4
      {"\xFF\x80", {0xFF, 0, 0x80, 0, 0, 0}},
      {"\xF8\x88\x80\x80\x80", {0xF8, 0, 0x88, 0, 0x80, 0, 0x80, 0, 0x80, 0, 0, 0}},  // the old five-byte form
      {"\xC0\xAF", {0xC0, 0, 0xAF, 0, 0, 0}},                                   // overlong, two bytes
      {"\xE0\x80\xAF", {0xE0, 0, 0x80, 0, 0xAF, 0, 0, 0}},                     // overlong, three bytes
      {"\xED\xA0\x80", {0xED, 0, 0xA0, 0, 0x80, 0, 0, 0}},                     // a surrogate
      {"\xF4\x90\x80\x80", {0xF4, 0, 0x90, 0, 0x80, 0, 0x80, 0, 0, 0}},       // beyond U+10FFFF
  };
  for (const Case& c : notUtf8) EXPECT_EQ(Utf16LeText(c.text), c.wide) << testing::PrintToString(std::string(c.text));
}

TEST(HostRegistryParsers, IdDatabaseLookUps) {
  struct Case {
    std::uint16_t vendor;
    std::uint16_t device;
    std::optional<std::string> name;
  };
  // 001e stands in the database only behind two tabs, under device 100e. 8153 exists, but in the
  // next vendor's block, so the search has to stop where the block of 8086 ends.
  const Case cases[] = {
      {0x8086, 0x10d3, "Intel Corporation 82574L Gigabit Ethernet Controller"},
      {0x0bda, 0x8153, "Realtek Semiconductor Corp. RTL8153 Gigabit Ethernet Adapter"},
      {0x8086, 0x001e, std::nullopt},  // a subsystem number is no device
      {0x8086, 0x8153, std::nullopt},  // another vendor's device
      {0x1234, 0x100e, std::nullopt},
  };
  for (const auto& c : cases) {
    const auto name = LookUpIdName(kIds, c.vendor, c.device);
    // Turned into an optional text first, so that an absent name compares with nullopt and is
    // never dereferenced.
    EXPECT_EQ(name ? std::optional(name->Full()) : std::nullopt, c.name) << std::hex << c.vendor << ":" << c.device;
  }
}

TEST(HostRegistryParsers, ANameIsFoundWhereverTheFilesReadsCutIt) {
  // The database is read in pieces of 64 KiB: the vendor's line and its
  // device's line are placed across that cut at every position, after a
  // line too long to be an entry.
  const std::string entry = "1af4  Red Hat, Inc.\n\t1000  Virtio network device\n\t1041  Virtio 1.0 network device\n";
  const std::string overlong = std::string(5000, 'x') + "\n";
  // `before` is the offset of the entry's first byte. The entry has 82 bytes, so the loop runs
  // from 65452, where it ends two bytes ahead of the cut, to 65538, where it starts two bytes
  // behind it: 87 positions, with each byte of the entry at the cut once.
  for (std::size_t before = 65536 - entry.size() - 2; before <= 65536 + 2; ++before) {
    std::string database = "# head\n" + overlong;
    while (database.size() < before - 1) database += "#\n";
    // The filler grows two bytes at a time and may end one too long, so it is trimmed to exactly
    // before - 1. The line end added next then puts the entry at `before`.
    database.resize(before - 1, '#');
    // The vendor that follows has a device 1041 too, so a reader that lost track of the block
    // would answer "Not This" or the wrong vendor.
    database += "\n" + entry + "1b00  Someone Else\n\t1041  Not This\n";
    Tree tree;
    tree.Write("/usr/share/misc/pci.ids", database);
    const SourceRoot root(tree.Root());
    DeviceNames names(root);
    const auto name = names.PciName(0x1af4, 0x1041);
    ASSERT_TRUE(name.has_value()) << before;
    EXPECT_EQ(name->Full(), "Red Hat, Inc. Virtio 1.0 network device") << before;
    // The same question put to the text held in memory, where no cut exists, has to give the same
    // answer as the file read in pieces.
    EXPECT_EQ(LookUpIdName(database, 0x1af4, 0x1041), name) << before;
    // Device 1000 belongs to the block before 1b00 and must not be credited to it.
    EXPECT_EQ(names.PciName(0x1b00, 0x1000), std::nullopt) << before;
  }
}

// Faults of the database reader, each placed at the file's start and at
// offsets that put every line of it, and the bytes around each line end,
// across the 64 KiB cut of the reads: the answer must be the same wherever
// the entry lies.
TEST(HostRegistryParsers, IdDatabaseEntriesReadTheSameAtEveryOffset) {
  const std::string overlongVendor = "1b00  " + std::string(5000, 'y') + "\n";
  // Each entry must end with a line end, because the loop that collects the offsets finds the next
  // line by it. Only lower-case numbers count as entries. A name with a control character gives no
  // name at all, instead of one with the character removed.
  struct Case {
    const char* what;
    std::string entry;
    std::optional<std::string> name;  // of 1af4:1041
  } const cases[] = {
      {"the plain entry", "1af4  Red Hat, Inc.\n\t1041  Virtio 1.0 network device\n",
       "Red Hat, Inc. Virtio 1.0 network device"},
      {"a vendor number in upper case", "1AF4  Red Hat, Inc.\n\t1041  Virtio 1.0 network device\n", std::nullopt},
      {"a device number in upper case", "1af4  Red Hat, Inc.\n\t10A1  Other\n\t1041  Virtio 1.0 network device\n",
       "Red Hat, Inc. Virtio 1.0 network device"},
      {"an overlong vendor line ends the vendor's block",
       "1af4  Red Hat, Inc.\n\t1000  Virtio network device\n" + overlongVendor + "\t1041  Not Red Hat's\n",
       std::nullopt},
      {"an overlong device line is passed over",
       "1af4  Red Hat, Inc.\n\t1000  " + std::string(5000, 'z') + "\n\t1041  Virtio 1.0 network device\n",
       "Red Hat, Inc. Virtio 1.0 network device"},
      {"a vendor name with an escape", "1af4  Red Hat\x1b]0;owned\x07, Inc.\n\t1041  Virtio 1.0 network device\n",
       std::nullopt},
      {"a device name with a line end inside", "1af4  Red Hat, Inc.\n\t1041  Virtio\rbreak: injected\n",
       std::nullopt},
      {"a device name with a C1 control", "1af4  Red Hat, Inc.\n\t1041  Virtio \xC2\x9B"
                                          "31m\n",
       std::nullopt},
  };
  constexpr std::size_t kCut = 65536;
  for (const Case& c : cases) {
    // Offsets of the entry's first byte: the file's start, and every line
    // start of the entry, give or take two bytes, at the cut.
    std::vector<std::size_t> offsets = {0};
    // Puts the bytes from two before to two after each line start at the cut. For the plain entry,
    // whose second line starts at byte 20, the offsets are 65518 down to 65514. The condition
    // keeps the unsigned subtraction from wrapping: at the first line, shifts 0 and 1 would ask
    // for bytes ahead of the entry. The loop ends when the search finds the entry's last line end
    // and start reaches its size.
    for (std::size_t start = 0; start < c.entry.size(); start = c.entry.find('\n', start) + 1)
      for (std::size_t shift = 0; shift <= 4; ++shift)
        if (start + shift >= 2 && start + shift - 2 <= kCut) offsets.push_back(kCut - (start + shift - 2));
    for (const std::size_t offset : offsets) {
      std::string database;  // comment lines of at most 64 bytes up to the offset
      while (database.size() < offset) {
        // The length includes the line end. It is at least 1 while the loop runs, so line - 1
        // cannot wrap, and the last line shrinks to whatever is left, which makes the filler end
        // exactly at the offset.
        const std::size_t line = std::min<std::size_t>(64, offset - database.size());
        database += std::string(line - 1, '#') + "\n";
      }
      // A second vendor with the same device number follows here too, to expose a lookup that runs
      // past the end of the 1af4 block.
      database += c.entry + "1b00  Someone Else\n\t1041  Not This\n";
      Tree tree;
      tree.Write("/usr/share/misc/pci.ids", database);
      const SourceRoot root(tree.Root());
      DeviceNames names(root);
      const auto name = names.PciName(0x1af4, 0x1041);
      EXPECT_EQ(name ? std::optional(name->Full()) : std::nullopt, c.name) << c.what << " at " << offset;
      // Compared as optionals, so the two readers must also agree on the entries that give no
      // name.
      EXPECT_EQ(LookUpIdName(database, 0x1af4, 0x1041), name) << c.what << " at " << offset;
    }
  }
}

}  // namespace
