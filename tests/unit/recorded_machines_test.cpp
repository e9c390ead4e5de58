// The component over the host side, machine by machine: each recorded
// machine in tests/fixtures/machines, read through the host's own services
// below its folder, against every published property it gives.
//
// What a machine's files hold comes from its folder: memory, address
// space, the kernel release file, the host name, the registry areas (names,
// time zone, distribution, firmware, display, network, sound, ODBC), the
// mount table and the disks. What no file holds is recorded with the
// machine as the host's direct sources answered it there: CPUID, uname,
// the processor set and page size, the ALSA cards, the CUPS server, the
// file systems' statvfs figures, the X server's screen and the user name.
// The clock, the regional settings, the loaded modules, the BIOS area and
// the sockets are scripted: the same for every machine, as they are not
// facts of the recording. cpuSpeed and cmpIPAddress are measured afresh on
// every read and are no part of the snapshot.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <variant>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/host/machine/rooted_host_machine.h"
#include "platform/host/registry/registry_areas.h"
#include "platform/host/facts/source_notes.h"
#include "tests/unit/recorded_sources.h"
#include "tests/unit/snapshot_fixture.h"
#include "tools/sources_report.h"

namespace {

using namespace platform;
using platform::host::AlsaCard;
using platform::host::AlsaMachine;
using platform::host::CupsAnswer;
using platform::host::DirectFacts;
using velmar::testing::PropertyText;
using velmar::testing::RecordedAlsa;
using velmar::testing::RecordedCups;

std::string Folder(std::string_view name) {
  return std::string(VELMAR_FIXTURES) + "/machines/" + std::string(name);
}

// The recorded processor's identity on CPUID leaves 0 and 1; the counter
// and every other leaf are the scripted processor's.
class RecordedProcessor final : public ProcessorInstructions {
 public:
  RecordedProcessor(ProcessorInstructions& counter, const char* vendor, DWORD signature)
      : counter_(counter), signature_(signature) {
    std::memcpy(&leaf0_.ebx, vendor, 4);
    std::memcpy(&leaf0_.edx, vendor + 4, 4);
    std::memcpy(&leaf0_.ecx, vendor + 8, 4);
  }
  CpuidResult CPUID(DWORD leaf) override {
    CpuidResult result = counter_.CPUID(leaf);
    if (leaf == 0) {
      leaf0_.eax = 0x20;
      return leaf0_;
    }
    if (leaf == 1) result.eax = signature_;
    return result;
  }
  std::uint64_t RDTSC() override { return counter_.RDTSC(); }

 private:
  ProcessorInstructions& counter_;
  CpuidResult leaf0_;
  DWORD signature_;
};

// statvfs of a mounted file system as the machine answered it.
struct Statistics {
  unsigned long fragmentSize;
  unsigned long blocks;
  unsigned long available;
  unsigned long nameMax;
};

using Expected = std::map<std::string, std::string, std::less<>>;

struct RecordedMachine {
  const char* name;
  const char* vendor;
  DirectFacts direct;  // its CPUID signature also the recorded processor's
  AlsaMachine sound;
  CupsAnswer printers;
  int width, height, depth;
  const char* user;
  std::map<std::string, Statistics> statistics;  // by mount point
  Expected expected;                             // every property but the measured ones
};

AlsaCard Card(int index, const char* id, const char* driver, const char* name, const char* mixer, int controls,
              std::vector<host::AlsaPcm> playback, std::vector<host::AlsaPcm> capture) {
  AlsaCard card;
  card.index = index;
  card.id = id;
  card.driver = driver;
  card.name = name;
  card.mixerName = mixer;
  card.controls = controls;
  card.playback = std::move(playback);
  card.capture = std::move(capture);
  return card;
}

DirectFacts Direct(const char* release, const char* node, unsigned processors, DWORD signature) {
  DirectFacts facts;
  facts.release = release;
  facts.nodename = node;
  facts.machine = "x86_64";
  for (unsigned i = 0; i < processors; ++i) facts.allowedProcessors.push_back(i);
  facts.pageSize = 4096;
  facts.cpuidSignature = signature;
  return facts;
}

// What is the same on every recorded machine: the scripted clock and
// regional settings, and what the platform's contract or Linux leaves empty.
Expected Common(Expected own) {
  Expected common = {
      {"Name", ""},
      {"Tag", "0"},
      {"About", "TBriselSysInfo 2.2 - clock rate and machine facts. Made by the Velmar developers."},
      {"cmpLastBoot", "22.12.2026 08:59:59"},
      {"cmpBootTime", "3 Hours, 0 Minutes, 1 Second."},
      {"cpuArchitecture", "0"},
      {"cpuType", "586"},
      {"osPlatformId", "2"},
      {"osCSDVersion", ""},
      {"osSerial", ""},
      {"osRegOrg", ""},
      {"osRegUser", ""},
      {"vidDAC", ""},
      {"sndAUX", ""},
      {"monName", ""},
      {"memPageSize", "4096"},
      {"memAllocationGranularity", "4096"},
      {"dskSign", "C"},
      {"dskMediaPresent", "True"},
      {"dskMediaType", "3"},
      {"dskCompressed", "False"},
      // A recorded tree has no device nodes for udev's links to lead to.
      {"dskSerialNumber", "0"},
      {"dskVolumeLabel", ""},
      // Stored as a list of texts, which the snapshot's raw read refuses.
      {"biosCopyright", ""},
      {"biosName", ""},
      {"biosExtendedInfo", ""},
      {"biosVideoVersion", ""},
      {"biosVideoDate", ""},
      {"drxVersion", ""},
      {"dbBDEVersion", ""},
      // The driver manager is a Linux library, without a version resource.
      {"dbODBCVersion", ""},
  };
  for (auto& [name, value] : own) common[name] = value;
  return common;
}

void PrintTo(const RecordedMachine& machine, std::ostream* out) { *out << machine.name; }

std::vector<RecordedMachine> Machines();

// The registry calls passed on, with every value the snapshot asks for
// below HKEY_LOCAL_MACHINE noted by its key's path.
class NotingRegistry final : public RegistryServices {
 public:
  explicit NotingRegistry(RegistryServices& registry) : registry_(registry) {}

  std::set<std::pair<std::string, std::string>> asked;  // key path, value name

  LONG RegOpenKeyExA(HKEY key, const char* subKey, DWORD options, REGSAM desired, HKEY* result) override {
    const LONG status = registry_.RegOpenKeyExA(key, subKey, options, desired, result);
    if (status == ERROR_SUCCESS && key == HKEY_LOCAL_MACHINE && subKey != nullptr) paths_[*result] = subKey;
    return status;
  }
  LONG RegCloseKey(HKEY key) override {
    paths_.erase(key);
    return registry_.RegCloseKey(key);
  }
  LONG RegQueryValueExA(HKEY key, const char* valueName, DWORD* reserved, DWORD* type, BYTE* data,
                        DWORD* dataSize) override {
    const auto path = paths_.find(key);
    if (path != paths_.end() && valueName != nullptr) asked.emplace(path->second, valueName);
    return registry_.RegQueryValueExA(key, valueName, reserved, type, data, dataSize);
  }
  LONG RegQueryInfoKeyA(HKEY key, char* className, DWORD* classSize, DWORD* reserved, DWORD* subKeys,
                        DWORD* maxSubKeyLength, DWORD* maxClassLength, DWORD* values, DWORD* maxValueNameLength,
                        DWORD* maxValueLength, DWORD* securityDescriptorSize, FILETIME* lastWriteTime) override {
    return registry_.RegQueryInfoKeyA(key, className, classSize, reserved, subKeys, maxSubKeyLength, maxClassLength,
                                      values, maxValueNameLength, maxValueLength, securityDescriptorSize,
                                      lastWriteTime);
  }
  LONG RegEnumKeyExA(HKEY key, DWORD index, char* name, DWORD* nameSize, DWORD* reserved, char* className,
                     DWORD* classSize, FILETIME* lastWriteTime) override {
    return registry_.RegEnumKeyExA(key, index, name, nameSize, reserved, className, classSize, lastWriteTime);
  }
  LONG RegEnumValueA(HKEY key, DWORD index, char* valueName, DWORD* valueNameSize, DWORD* reserved, DWORD* type,
                     BYTE* data, DWORD* dataSize) override {
    return registry_.RegEnumValueA(key, index, valueName, valueNameSize, reserved, type, data, dataSize);
  }

 private:
  RegistryServices& registry_;
  std::map<HKEY, std::string> paths_;
};

bool HasValue(RegistryServices& registry, const std::string& key, const std::string& value) {
  HKEY handle = nullptr;
  if (registry.RegOpenKeyExA(HKEY_LOCAL_MACHINE, key.c_str(), 0, KEY_ALL_ACCESS, &handle) != ERROR_SUCCESS)
    return false;
  const bool found = registry.RegQueryValueExA(handle, value.c_str(), nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS;
  registry.RegCloseKey(handle);
  return found;
}

// The snapshot taken on a recorded machine through the host side.
class RecordedSnapshot {
 public:
  RecordedSnapshot(fake::FakeMachine& scripted, const RecordedMachine& recorded)
      : processor_(scripted.processor, recorded.vendor, recorded.direct.cpuidSignature),
        sound_(recorded.sound),
        printers_(recorded.printers),
        host_(host::SourceRoot(Folder(recorded.name)),
              host::DirectSources{
                  .kernel = &scripted.kernel,
                  .processor = &processor_,
                  .regional = &scripted.regional,
                  .clock = &scripted.clock,
                  .modules = &scripted.modules,
                  .firmware = &scripted.firmware,
                  .sockets = &scripted.sockets,
                  .accounts = &scripted.accounts,
                  .display = &scripted.display,
                  .ask = [direct = recorded.direct] { return direct; },
                  .sound = &sound_,
                  .printers = &printers_,
                  .statistics =
                      [statistics = recorded.statistics](const std::string& mountPoint, struct statvfs& out) {
                        const auto found = statistics.find(mountPoint);
                        if (found == statistics.end()) return false;
                        out = {};
                        out.f_frsize = out.f_bsize = found->second.fragmentSize;
                        out.f_blocks = found->second.blocks;
                        out.f_bavail = out.f_bfree = found->second.available;
                        out.f_namemax = found->second.nameMax;
                        return true;
                      },
              }),
        noting_(*host_.Services().registry) {
    scripted.display.hasScreen = recorded.width != 0;  // no X server on the virtual machine
    scripted.display.width = recorded.width;
    scripted.display.height = recorded.height;
    scripted.display.bitsPerPixel = recorded.depth;
    scripted.accounts.userName = recorded.user;
    services_ = host_.Services();
    services_.registry = &noting_;
  }

  // The component, constructed on the machine the first time.
  const sysinfo::TBriselSysInfo& Component() {
    if (!component_) {
      const ScopedMachine installed(services_);
      component_ = std::make_unique<sysinfo::TBriselSysInfo>(nullptr);
    }
    return *component_;
  }
  RegistryServices& HostRegistry() { return *host_.Services().registry; }
  const NotingRegistry& Asked() const { return noting_; }

 private:
  RecordedProcessor processor_;
  const RecordedAlsa sound_;
  const RecordedCups printers_;
  host::RootedHostMachine host_;
  NotingRegistry noting_;
  Machine services_;
  std::unique_ptr<sysinfo::TBriselSysInfo> component_;
};

// The scripted part, the same on every machine.
void Script(fake::FakeMachine& scripted) {
  scripted.regional.settings[LOCALE_SSHORTDATE] = "dd.MM.yyyy";
  scripted.regional.settings[LOCALE_STIMEFORMAT] = "HH:mm:ss";
  scripted.clock.now = {2026, 12, 2, 22, 12, 0, 0, 0};
  scripted.processor.stampsPerSecond = 2'000'000'000.0L;
  scripted.processor.stampAtStart = 10'801ull * 2'000'000'000ull;  // up 3 h 1 s
  scripted.kernel.nowNanoseconds = 0;
}

class RecordedMachines : public velmar::testing::SnapshotTest,
                         public ::testing::WithParamInterface<RecordedMachine> {
 protected:
  RecordedMachines() { Script(machine); }
};

TEST_P(RecordedMachines, GiveEveryPublishedPropertyThroughTheHostSide) {
  const RecordedMachine& recorded = GetParam();
  RecordedSnapshot snapshot(machine, recorded);
  const sysinfo::TBriselSysInfo& component = snapshot.Component();
  std::set<std::string, std::less<>> seen;
  for (const sysinfo::PublishedProperty& property : sysinfo::PublishedProperties()) {
    if (property.name == "cpuSpeed" || property.name == "cmpIPAddress") continue;
    seen.emplace(property.name);
    const auto row = recorded.expected.find(property.name);
    if (row == recorded.expected.end()) {
      ADD_FAILURE() << "no expected value for " << property.name << " (reads \""
                    << PropertyText(component, property.name) << "\")";
      continue;
    }
    EXPECT_EQ(PropertyText(component, property.name), row->second) << property.name;
  }
  for (const auto& [name, value] : recorded.expected) EXPECT_EQ(seen.count(name), 1u) << name << " is not a property";
}

INSTANTIATE_TEST_SUITE_P(Fixtures, RecordedMachines, ::testing::ValuesIn(Machines()),
                         [](const ::testing::TestParamInfo<RecordedMachine>& param) {
                           std::string name;
                           for (const char c : std::string(param.param.name)) name += c == '-' ? '_' : c;
                           return name;
                         });

std::vector<RecordedMachine> Machines() {
  const std::string alsaVersion = "Advanced Linux Sound Architecture Driver Version k";
  return {
      {"laptop-intel",
       "GenuineIntel",
       Direct("6.1.0-18-amd64", "ilse-thinkpad", 8, 0x000806C1),
       {{Card(0, "PCH", "HDA-Intel", "HDA Intel PCH", "Realtek ALC287", 46,
              {{0, "ALC287 Analog", "ALC287 Analog"}, {3, "HDMI 0", "HDMI 0"}, {7, "HDMI 1", "HDMI 1"}},
              {{0, "ALC287 Analog", "ALC287 Analog"}})},
        alsaVersion + "6.1.0-18-amd64.",
        "6.1.0-18-amd64"},
       {true, {}, ""},  // CUPS runs, with no queue
       1920, 1200, 24,
       "ilse",
       {{"/", {4096, 122'045'044, 61'512'000, 255}}},
       Common({{"cmpName", "ilse-thinkpad"},
               {"cpuActiveMask", "255"},
               {"cpuNumber", "8"},
               {"cpuLevel", "6"},
               {"cpuRevision", "35841"},
               {"cpuVendor", "GenuineIntel"},
               {"cpuVendorID", "x86 Family 6 Model 140 Stepping 1"},
               {"osMajorVersion", "6"},
               {"osMinorVersion", "1"},
               {"osBuildNumber", "0"},
               {"osMinApplicationAddress", "65536"},
               {"osMaxApplicationAddress", "-1"},
               {"osVersionName", "Ubuntu 22.04.4 LTS"},
               {"osUser", "ilse"},
               {"osTimeZone", "Europe/Berlin"},
               {"vidAdapter", "Intel Corporation TigerLake-LP GT2 [Iris Xe Graphics]"},
               {"vidChip", "TigerLake-LP GT2 [Iris Xe Graphics]"},
               {"vidMemory", "0"},
               {"vidHorzRes", "1920"},
               {"vidVertRes", "1200"},
               {"vidColorDepth", "24"},
               {"sndAdapter", "Intel Corporation Tiger Lake-LP Smart Sound Technology Audio Controller"},
               {"sndWaveIn", "HDA Intel PCH: ALC287 Analog v6.1"},
               {"sndWaveOut", "HDA Intel PCH: ALC287 Analog v6.1"},
               {"sndMIDIIn", ""},
               {"sndMIDIOut", ""},
               {"sndMixer", "HDA Intel PCH: Realtek ALC287 v6.1"},
               {"prnName", ""},
               {"memTotalPhys", "-1"},
               {"memFreePhys", "-1"},
               {"memTotalVirtual", "-1"},
               {"memFreeVirtual", "-1"},
               {"memTotalPageFile", "-1"},
               {"memFreePageFile", "-1"},
               {"memMemUsage", "30"},
               {"dskDiskCount", "1"},
               {"dskFreeSpace", "251953152000"},
               {"dskTotalSpace", "499896500224"},
               {"dskSectorsPerCluster", "8"},
               {"dskBytesPerSector", "512"},
               {"dskTotalClusters", "122045044"},
               {"dskFileSystem", "EXT4"},
               {"dskAvailableDisks", "C"},
               {"biosDate", "07/12/23"},
               {"netAdapter", "Intel Corporation Ethernet Connection (13) I219-LM"}})},
      {"desktop-amd",
       "AuthenticAMD",
       Direct("6.6.8-200.fc39.x86_64", "werkbank", 16, 0x00A20F10),
       {{Card(0, "Headset", "USB-Audio", "Logitech USB Headset", "USB Mixer", 6, {{0, "USB Audio", "USB Audio"}},
              {{0, "USB Audio", "USB Audio"}})},
        alsaVersion + "6.6.8-200.fc39.x86_64.",
        "6.6.8-200.fc39.x86_64"},
       {},  // no CUPS server
       2560, 1440, 24,
       "jonas",
       {{"/", {4096, 243'924'480, 180'012'345, 255}}},
       Common({{"cmpName", "werkbank"},
               {"cpuActiveMask", "65535"},
               {"cpuNumber", "16"},
               {"cpuLevel", "25"},
               {"cpuRevision", "8448"},
               {"cpuVendor", "AuthenticAMD"},
               {"cpuVendorID", "x86 Family 25 Model 33 Stepping 0"},
               {"osMajorVersion", "6"},
               {"osMinorVersion", "6"},
               {"osBuildNumber", "8"},
               {"osMinApplicationAddress", "65536"},
               {"osMaxApplicationAddress", "-1"},
               {"osVersionName", "Fedora Linux 39 (Workstation Edition)"},
               {"osUser", "jonas"},
               {"osTimeZone", "Europe/Vienna"},
               {"vidAdapter", "Advanced Micro Devices, Inc. [AMD/ATI] Navi 23 [Radeon RX 6600/6600 XT/6600M]"},
               {"vidChip", "Navi 23 [Radeon RX 6600/6600 XT/6600M]"},
               {"vidMemory", "-1"},
               {"vidHorzRes", "2560"},
               {"vidVertRes", "1440"},
               {"vidColorDepth", "24"},
               {"sndAdapter", "Logitech, Inc. Headset H390"},
               {"sndWaveIn", "Logitech USB Headset: USB Audio v6.6"},
               {"sndWaveOut", "Logitech USB Headset: USB Audio v6.6"},
               {"sndMIDIIn", ""},
               {"sndMIDIOut", ""},
               {"sndMixer", "Logitech USB Headset: USB Mixer v6.6"},
               {"prnName", ""},
               {"memTotalPhys", "-1"},
               {"memFreePhys", "-1"},
               {"memTotalVirtual", "-1073741824"},
               {"memFreeVirtual", "-1342177280"},
               {"memTotalPageFile", "-1"},
               {"memFreePageFile", "-1"},
               {"memMemUsage", "11"},
               {"dskDiskCount", "1"},
               {"dskFreeSpace", "737330565120"},
               {"dskTotalSpace", "999114670080"},
               {"dskSectorsPerCluster", "8"},
               {"dskBytesPerSector", "512"},
               {"dskTotalClusters", "243924480"},
               {"dskFileSystem", "BTRFS"},
               {"dskAvailableDisks", "C"},
               {"biosDate", "11/15/23"},
               {"netAdapter", "Realtek Semiconductor Co., Ltd. RTL8111/8168/8411 PCI Express Gigabit Ethernet Controller"},
               // btrfs mounted with compression
               {"dskCompressed", "True"}})},
      {"minimal-vm",
       "AuthenticAMD",
       Direct("6.1.0-18-cloud-amd64", "vm-0417", 2, 0x00060FB1),
       {{}, "", "6.1.0-18-cloud-amd64"},
       {},
       0, 0, 0,
       "root",
       {{"/", {4096, 5'127'552, 3'961'344, 255}}},
       Common({{"cmpName", "vm-0417"},
               {"cpuActiveMask", "3"},
               {"cpuNumber", "2"},
               {"cpuLevel", "15"},
               {"cpuRevision", "27393"},
               {"cpuVendor", "AuthenticAMD"},
               {"cpuVendorID", "x86 Family 15 Model 107 Stepping 1"},
               {"osMajorVersion", "6"},
               {"osMinorVersion", "1"},
               {"osBuildNumber", "0"},
               {"osMinApplicationAddress", "4096"},
               {"osMaxApplicationAddress", "-1"},
               {"osVersionName", "Debian GNU/Linux 12 (bookworm)"},
               {"osUser", "root"},
               {"osTimeZone", "Etc/UTC"},
               {"vidAdapter", ""},
               {"vidChip", ""},
               {"vidMemory", "0"},
               {"vidHorzRes", "0"},
               {"vidVertRes", "0"},
               {"vidColorDepth", "0"},
               {"sndAdapter", ""},
               {"sndWaveIn", ""},
               {"sndWaveOut", ""},
               {"sndMIDIIn", ""},
               {"sndMIDIOut", ""},
               {"sndMixer", ""},
               {"prnName", ""},
               {"memTotalPhys", "-1216634880"},
               {"memFreePhys", "-1703018496"},
               {"memTotalVirtual", "-1"},
               {"memFreeVirtual", "-1"},
               {"memTotalPageFile", "1539166208"},
               {"memFreePageFile", "912121856"},
               {"memMemUsage", "15"},
               {"dskDiskCount", "1"},
               {"dskFreeSpace", "16225665024"},
               {"dskTotalSpace", "21002452992"},
               {"dskSectorsPerCluster", "8"},
               {"dskBytesPerSector", "512"},
               {"dskTotalClusters", "5127552"},
               {"dskFileSystem", "EXT4"},
               {"dskAvailableDisks", "C"},
               {"biosDate", ""},
               {"netAdapter", "Red Hat, Inc. Virtio 1.0 network device"}})},
      {"desktop-nvidia",
       "GenuineIntel",
       Direct("6.1.0-21-amd64", "atelier", 16, 0x00090672),
       {{Card(0, "USB", "USB-Audio", "Scarlett 2i2 USB", "USB Mixer", 13, {{0, "USB Audio", "USB Audio"}},
              {{0, "USB Audio", "USB Audio"}})},
        alsaVersion + "6.1.0-21-amd64.",
        "6.1.0-21-amd64"},
       {true, {}, ""},
       3840, 2160, 24,
       "claire",
       {{"/", {4096, 244'190'646, 150'331'224, 255}},
        {"/srv/media", {4096, 976'754'176, 402'112'512, 255}}},
       Common({{"cmpName", "atelier"},
               {"cpuActiveMask", "65535"},
               {"cpuNumber", "16"},
               {"cpuLevel", "6"},
               {"cpuRevision", "38658"},
               {"cpuVendor", "GenuineIntel"},
               {"cpuVendorID", "x86 Family 6 Model 151 Stepping 2"},
               {"osMajorVersion", "6"},
               {"osMinorVersion", "1"},
               {"osBuildNumber", "0"},
               {"osMinApplicationAddress", "65536"},
               {"osMaxApplicationAddress", "-1"},
               {"osVersionName", "Debian GNU/Linux 12 (bookworm)"},
               {"osUser", "claire"},
               {"osTimeZone", "Europe/Paris"},
               {"vidAdapter", "NVIDIA Corporation GA106 [GeForce RTX 3060 Lite Hash Rate]"},
               {"vidChip", "GA106 [GeForce RTX 3060 Lite Hash Rate]"},
               {"vidMemory", "0"},
               {"vidHorzRes", "3840"},
               {"vidVertRes", "2160"},
               {"vidColorDepth", "24"},
               {"sndAdapter", "Focusrite-Novation Scarlett 2i2 3rd Gen"},
               {"sndWaveIn", "Scarlett 2i2 USB: USB Audio v6.1"},
               {"sndWaveOut", "Scarlett 2i2 USB: USB Audio v6.1"},
               {"sndMIDIIn", ""},
               {"sndMIDIOut", ""},
               {"sndMixer", "Scarlett 2i2 USB: USB Mixer v6.1"},
               {"prnName", ""},
               {"memTotalPhys", "-1"},
               {"memFreePhys", "-1"},
               {"memTotalVirtual", "-1"},
               {"memFreeVirtual", "-1"},
               {"memTotalPageFile", "-1"},
               {"memFreePageFile", "-1"},
               {"memMemUsage", "17"},
               {"dskDiskCount", "2"},
               {"dskFreeSpace", "615756693504"},
               {"dskTotalSpace", "1000204886016"},
               {"dskSectorsPerCluster", "8"},
               {"dskBytesPerSector", "512"},
               {"dskTotalClusters", "244190646"},
               {"dskFileSystem", "EXT4"},
               {"dskAvailableDisks", "CD"},
               {"biosDate", "03/22/24"},
               {"netAdapter", "Intel Corporation Ethernet Controller I225-V"}})},
      {"laptop-printers",
       "GenuineIntel",
       Direct("6.8.9-300.fc40.x86_64", "mkowalski-latitude", 12, 0x000906A4),
       {{Card(0, "sofhdadsp", "sof-hda-dsp", "sof-hda-dsp", "Realtek ALC3204", 71,
              {{0, "HDA Analog (*)", "HDA Analog (*)"}, {3, "HDMI1 (*)", "HDMI1 (*)"}},
              {{0, "HDA Analog (*)", "HDA Analog (*)"}, {6, "DMIC (*)", "DMIC (*)"}})},
        alsaVersion + "6.8.9-300.fc40.x86_64.",
        "6.8.9-300.fc40.x86_64"},
       {true,
        {{"Brother_HL_L2350DW", "usb://Brother/HL-L2350DW%20series?serial=E78234K9N123456"},
         {"HP_LaserJet_M404", "ipp://NPI3C2D1A.local:631/ipp/print"}},
        "HP_LaserJet_M404"},
       1920, 1080, 24,
       "mkowalski",
       {{"/", {4096, 124'780'288, 71'203'840, 255}},
        {"/tmp", {4096, 1'999'954, 1'999'100, 255}},
        {"/run/media/mkowalski/KINGSTON", {32768, 983'748, 612'001, 1530}}},
       Common({{"cmpName", "mkowalski-latitude"},
               {"cpuActiveMask", "4095"},
               {"cpuNumber", "12"},
               {"cpuLevel", "6"},
               {"cpuRevision", "39428"},
               {"cpuVendor", "GenuineIntel"},
               {"cpuVendorID", "x86 Family 6 Model 154 Stepping 4"},
               {"osMajorVersion", "6"},
               {"osMinorVersion", "8"},
               {"osBuildNumber", "9"},
               {"osMinApplicationAddress", "65536"},
               {"osMaxApplicationAddress", "-1"},
               {"osVersionName", "Fedora Linux 40 (Workstation Edition)"},
               {"osUser", "mkowalski"},
               {"osTimeZone", "Europe/Warsaw"},
               {"vidAdapter", "Intel Corporation Alder Lake-UP3 GT2 [Iris Xe Graphics]"},
               {"vidChip", "Alder Lake-UP3 GT2 [Iris Xe Graphics]"},
               {"vidMemory", "0"},
               {"vidHorzRes", "1920"},
               {"vidVertRes", "1080"},
               {"vidColorDepth", "24"},
               {"sndAdapter", "Intel Corporation Alder Lake PCH-P High Definition Audio Controller"},
               {"sndWaveIn", "sof-hda-dsp: HDA Analog (*) v6.8"},
               {"sndWaveOut", "sof-hda-dsp: HDA Analog (*) v6.8"},
               {"sndMIDIIn", ""},
               {"sndMIDIOut", ""},
               {"sndMixer", "sof-hda-dsp: Realtek ALC3204 v6.8"},
               {"prnName", "HP_LaserJet_M404"},
               {"memTotalPhys", "-1"},
               {"memFreePhys", "-1"},
               {"memTotalVirtual", "-1"},
               {"memFreeVirtual", "-1"},
               {"memTotalPageFile", "-1"},
               {"memFreePageFile", "-1"},
               {"memMemUsage", "31"},
               {"dskDiskCount", "3"},
               {"dskFreeSpace", "291650928640"},
               {"dskTotalSpace", "511100059648"},
               {"dskSectorsPerCluster", "8"},
               {"dskBytesPerSector", "512"},
               {"dskTotalClusters", "124780288"},
               {"dskFileSystem", "BTRFS"},
               {"dskAvailableDisks", "CDE"},
               {"biosDate", "01/11/24"},
               {"netAdapter", "Intel Corporation Alder Lake-P PCH CNVi WiFi"},
               // btrfs mounted with compression
               {"dskCompressed", "True"}})},
  };
}

// The display adapter's key is named after its driver: one key for all.
std::string AsOneKey(const std::string& key) {
  static const std::string services = "System\\CurrentControlSet\\Services\\";
  if (!key.starts_with(services) || !key.ends_with("\\Device0")) return key;
  return services + "*\\Device0";
}

// One set of names on both sides: every value the snapshot asks for is
// filled by a host area on at least one recorded machine, or is listed as
// absent on Linux with its reason, and then on no machine filled.
TEST(RecordedMachineRegistry, EveryValueTheSnapshotAsksForIsFilledSomewhereOrAbsentWithAReason) {
  std::map<std::pair<std::string, std::string>, std::vector<std::string>> filledOn;  // by the machines' names
  for (const RecordedMachine& recorded : Machines()) {
    sysinfo::SetupModuleHandle = nullptr;
    fake::FakeMachine scripted;
    Script(scripted);
    RecordedSnapshot snapshot(scripted, recorded);
    snapshot.Component();
    for (const auto& asked : snapshot.Asked().asked) {
      auto& machines = filledOn[{AsOneKey(asked.first), asked.second}];
      if (HasValue(snapshot.HostRegistry(), asked.first, asked.second)) machines.emplace_back(recorded.name);
    }
  }
  ASSERT_FALSE(filledOn.empty());
  for (const auto& [asked, machines] : filledOn) {
    const auto& [key, value] = asked;
    const host::AbsentValue* absent = host::FindAbsentValue(key, value);
    if (absent != nullptr) {
      EXPECT_TRUE(machines.empty()) << key << " : " << value << " is listed as absent on Linux (" << absent->reason
                                    << ") but " << machines.front() << " has it";
    } else {
      EXPECT_FALSE(machines.empty()) << key << " : " << value
                                     << " is asked for, filled on no recorded machine and not listed as absent";
    }
  }
}

// The report of sources over recorded machines: where a value came from,
// or why it is empty, as the host side noted it while reading the tree.
TEST(RecordedMachineSources, EachPropertyNamesItsSourceOrWhyItIsEmpty) {
  using report::SourceKind;
  struct Case {
    const char* machine;
    const char* property;
    SourceKind kind;
    const char* detail;  // a part of the detail
  };
  const Case cases[] = {
      {"laptop-intel", "biosDate", SourceKind::kSource, "/sys/class/dmi/id/bios_date"},
      {"laptop-intel", "biosCopyright", SourceKind::kContract, "as a list of texts"},
      {"laptop-intel", "osTimeZone", SourceKind::kSource, "/etc/timezone"},
      {"laptop-intel", "vidMemory", SourceKind::kMissing, "i915 driver reports no memory of its own"},
      {"laptop-intel", "dbODBCVersion", SourceKind::kNoCounterpart, "no version resource"},
      {"laptop-intel", "prnName", SourceKind::kMissing, "knows no print queue"},
      {"desktop-amd", "vidMemory", SourceKind::kSource, "mem_info_vram_total"},
      {"desktop-amd", "osTimeZone", SourceKind::kSource, "the /etc/localtime link"},
      {"desktop-amd", "osVersionName", SourceKind::kSource, "/usr/lib/os-release"},
      {"desktop-amd", "dbODBCVersion", SourceKind::kMissing, "in none of the library folders"},
      {"desktop-amd", "prnName", SourceKind::kMissing, "no CUPS server answers"},
      {"minimal-vm", "biosDate", SourceKind::kMissing, "/sys/class/dmi/id/bios_date is missing"},
      {"minimal-vm", "biosCopyright", SourceKind::kMissing, "/sys/class/dmi/id/bios_version is missing"},
      {"minimal-vm", "vidAdapter", SourceKind::kMissing, "/sys/class/drm has no card"},
      {"minimal-vm", "osVersionName", SourceKind::kSource, "/etc/os-release"},
      {"minimal-vm", "sndWaveOut", SourceKind::kMissing, "ALSA lists no sound card"},
      {"minimal-vm", "sndAdapter", SourceKind::kMissing, "/sys/class/sound has no card"},
      {"desktop-nvidia", "vidAdapter", SourceKind::kSource, "pci.ids"},
      {"desktop-nvidia", "sndAdapter", SourceKind::kSource, "/sys/class/sound/card0"},
      {"desktop-nvidia", "sndMIDIOut", SourceKind::kMissing, "none with a MIDI output"},
      {"laptop-printers", "prnName", SourceKind::kSource, "the default destination HP_LaserJet_M404"},
      {"laptop-printers", "dskFreeSpace", SourceKind::kSource, "statvfs of /"},
      {"laptop-printers", "dskVolumeLabel", SourceKind::kMissing, "no link in /dev/disk/by-label"},
      {"laptop-printers", "netAdapter", SourceKind::kSource, "/sys/class/net/wlp0s20f3"},
      {"laptop-printers", "osRegUser", SourceKind::kNoCounterpart, "registered owner"},
      {"laptop-printers", "monName", SourceKind::kContract, "95/98 family"},
  };
  host::StartNotingSources();
  for (const RecordedMachine& recorded : Machines()) {
    SCOPED_TRACE(recorded.name);
    sysinfo::SetupModuleHandle = nullptr;
    fake::FakeMachine scripted;
    Script(scripted);
    RecordedSnapshot snapshot(scripted, recorded);
    const std::size_t before = host::SourceNotes().size();
    const sysinfo::TBriselSysInfo& component = snapshot.Component();
    const auto all = host::SourceNotes();
    const std::vector<host::SourceNote> notes(all.begin() + static_cast<std::ptrdiff_t>(before), all.end());
    const auto sources = report::ExplainSources(component, notes);
    ASSERT_EQ(sources.size(), sysinfo::PublishedProperties().size());
    // An empty value never claims a source it did not have.
    for (const auto& source : sources) {
      const auto* text = std::get_if<std::string>(&source.value);
      if (text != nullptr && text->empty() && source.name != "Name") {
        EXPECT_NE(source.kind, SourceKind::kSource) << source.name << ": " << source.detail;
      }
    }
    for (const Case& c : cases) {
      if (std::string_view(c.machine) != recorded.name) continue;
      const auto found = std::find_if(sources.begin(), sources.end(),
                                      [&](const report::PropertySource& source) { return source.name == c.property; });
      ASSERT_NE(found, sources.end()) << c.property;
      EXPECT_EQ(report::SourceKindName(found->kind), report::SourceKindName(c.kind)) << c.property << ": " << found->detail;
      EXPECT_NE(found->detail.find(c.detail), std::string::npos) << c.property << ": " << found->detail;
    }
  }
}

}  // namespace
