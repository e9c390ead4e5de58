// The component over the host side, machine by machine: each recorded
// machine in tests/fixtures/machines, read through the host's own services
// below its folder (tests/recorded/recorded_machine.h says what comes from
// where), against the report it prints, kept beside its tree in
// expected.txt. Adding a machine is a folder with its tree, its
// answers.txt and its expected.txt; recorded-report FOLDER prints what
// expected.txt is to hold, to be read through before it is kept.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <exception>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <variant>
#include <vector>

#include "platform/answer_places.h"
#include "platform/host/machine/rooted_host_machine.h"
#include "platform/host/registry/registry_areas.h"
#include "tests/recorded/recorded_machine.h"
#include "tests/unit/snapshot_fixture.h"
#include "tests/unit/temporary_tree.h"
#include "tools/machine_facts.h"
#include "tools/openmetrics.h"
#include "tools/report_format.h"
#include "tools/sources_report.h"

namespace {

using namespace platform;
using velmar::recorded::LoadRecordedMachine;
using velmar::recorded::RecordedHost;
using velmar::recorded::RecordedMachine;

std::string Folder(std::string_view name) { return velmar::recorded::MachinesFolder() + "/" + std::string(name); }

std::vector<RecordedMachine> Machines() {
  std::vector<RecordedMachine> machines;
  for (const std::string& name : velmar::recorded::RecordedMachineNames())
    machines.push_back(LoadRecordedMachine(Folder(name)));
  return machines;
}

// The recorded machine in the folder of that name.
RecordedMachine MachineNamed(const std::string& name) { return LoadRecordedMachine(Folder(name)); }

// A report's "name: value" lines in order; the blank line between the
// published properties and the further facts is kept as a line of its own.
using ReportLines = std::vector<std::pair<std::string, std::string>>;

ReportLines LinesOf(const std::string& report) {
  ReportLines lines;
  std::istringstream in(report);
  std::string line;
  while (std::getline(in, line)) {
    const auto colon = line.find(": ");
    if (colon == std::string::npos)
      lines.emplace_back(line, "");  // the blank line, or a line that is no "name: value"
    else
      lines.emplace_back(line.substr(0, colon), line.substr(colon + 2));
  }
  return lines;
}

// Where a machine's report departs from its expected.txt, one message for
// each property: the machine, the property, what was expected and what
// came; then, where every line is there but not in the same order or form,
// one message for that.
std::vector<std::string> Departures(const std::string& machine, const std::string& expected, const std::string& got) {
  std::vector<std::string> departures;
  const ReportLines want = LinesOf(expected), have = LinesOf(got);
  std::map<std::string, std::string> haveByName(have.begin(), have.end()), wantByName(want.begin(), want.end());
  for (const auto& [name, value] : want) {
    if (name.empty()) continue;
    const auto found = haveByName.find(name);
    if (found == haveByName.end())
      departures.push_back(machine + ": " + name + ": expected \"" + value + "\", got no such line");
    else if (found->second != value)
      departures.push_back(machine + ": " + name + ": expected \"" + value + "\", got \"" + found->second + "\"");
  }
  for (const auto& [name, value] : have)
    if (!name.empty() && !wantByName.contains(name))
      departures.push_back(machine + ": " + name + ": expected no such line, got \"" + value + "\"");
  if (departures.empty() && expected != got)
    departures.push_back(machine + ": the lines of expected.txt, but in another order or form");
  return departures;
}

std::string FileText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return {};
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

class RecordedMachines : public ::testing::TestWithParam<std::string> {};

TEST_P(RecordedMachines, PrintTheReportKeptInTheirExpectedFile) {
  const std::string& name = GetParam();
  const std::string expectedPath = Folder(name) + "/expected.txt";
  const std::string expected = FileText(expectedPath);
  ASSERT_FALSE(expected.empty()) << name << ": " << expectedPath << " is missing or empty";
  std::string got;
  try {
    got = velmar::recorded::RecordedReport(LoadRecordedMachine(Folder(name)));
  } catch (const std::exception& failure) {
    FAIL() << name << ": " << failure.what();
  }
  for (const std::string& departure : Departures(name, expected, got)) ADD_FAILURE() << departure;
}

INSTANTIATE_TEST_SUITE_P(Fixtures, RecordedMachines, ::testing::ValuesIn(velmar::recorded::RecordedMachineNames()),
                         [](const ::testing::TestParamInfo<std::string>& param) {
                           std::string name;
                           for (const char c : param.param) name += c == '-' ? '_' : c;
                           return name;
                         });

// A wrong expected.txt names the machine, the property, what it expected
// and what came.
TEST(RecordedMachineExpectations, AWrongExpectationNamesMachinePropertyExpectedAndGot) {
  const std::string got = "cpuVendor: GenuineIntel\nbiosDate: 07/12/23\n\nmemTotalPhysBytes: 16475582464\n";
  struct Case {
    const char* what;
    std::string expected;
    std::vector<std::string> departures;
  };
  const Case cases[] = {
      {"the same report", got, {}},
      {"another value",
       "cpuVendor: GenuineIntel\nbiosDate: 07/12/24\n\nmemTotalPhysBytes: 16475582464\n",
       {"laptop: biosDate: expected \"07/12/24\", got \"07/12/23\""}},
      {"a line the report lacks",
       got + "memAvailPhysBytes: 1\n",
       {"laptop: memAvailPhysBytes: expected \"1\", got no such line"}},
      {"a line expected.txt lacks",
       "cpuVendor: GenuineIntel\n\nmemTotalPhysBytes: 16475582464\n",
       {"laptop: biosDate: expected no such line, got \"07/12/23\""}},
      {"another order",
       "biosDate: 07/12/23\ncpuVendor: GenuineIntel\n\nmemTotalPhysBytes: 16475582464\n",
       {"laptop: the lines of expected.txt, but in another order or form"}},
      {"the facts without their blank line",
       "cpuVendor: GenuineIntel\nbiosDate: 07/12/23\nmemTotalPhysBytes: 16475582464\n",
       {"laptop: the lines of expected.txt, but in another order or form"}},
  };
  for (const Case& c : cases) EXPECT_EQ(Departures("laptop", c.expected, got), c.departures) << c.what;
}

// An answers.txt that does not read names its file and line, and what is
// wrong there.
TEST(RecordedMachineAnswers, WhatDoesNotReadNamesItsFileLineAndFault) {
  struct Case {
    const char* answers;
    const char* message;
  };
  const Case cases[] = {
      {"cpuVendor: GenuineIntel\nprocessors: eight\n", "/answers.txt:2: \"eight\" is no number"},
      {"# a comment\n\ncpuVendor: Intel\n", "/answers.txt:3: a CPUID vendor has 12 characters"},
      {"screen: 1920 | 1080\n", "/answers.txt:1: expected 3 fields separated by \"|\""},
      {"alsaPlayback: 0 | Analog | Analog\n", "/answers.txt:1: alsaPlayback before the first alsaCard"},
      {"cups: maybe\n", "/answers.txt:1: cups is \"running\" or \"none\""},
      {"userName: ilse\n", "/answers.txt:1: no answer is called \"userName\""},
      {"user ilse\n", "/answers.txt:1: expected \"name: value\""},
  };
  for (const Case& c : cases) {
    const velmar::testing::TemporaryTree tree;
    ASSERT_TRUE(tree.ok());
    tree.Write("/answers.txt", c.answers);
    try {
      LoadRecordedMachine(tree.Root());
      ADD_FAILURE() << c.answers << " reads";
    } catch (const std::runtime_error& failure) {
      EXPECT_EQ(std::string(failure.what()), tree.Root() + c.message) << c.answers;
    }
  }
  const velmar::testing::TemporaryTree empty;
  try {
    LoadRecordedMachine(empty.Root());
    ADD_FAILURE() << "a machine without answers.txt reads";
  } catch (const std::runtime_error& failure) {
    EXPECT_EQ(std::string(failure.what()), empty.Root() + "/answers.txt: cannot be read");
  }
}

// The registry calls passed on, with every value the snapshot asks for
// below HKEY_LOCAL_MACHINE noted by its key's path.
class NotingRegistry final : public RegistryServices {
 public:
  // The registry is only borrowed and must outlive this object.
  explicit NotingRegistry(RegistryServices& registry) : registry_(registry) {}

  std::set<std::pair<std::string, std::string>> asked;  // key path, value name

  // The path is kept only for a key opened straight below HKEY_LOCAL_MACHINE. Values read through
  // a key that was opened from another open key are passed on but not noted.
  LONG RegOpenKeyExA(HKEY key, const char* subKey, DWORD options, REGSAM desired, HKEY* result) override {
    const LONG status = registry_.RegOpenKeyExA(key, subKey, options, desired, result);
    // The status is tested first, as the result handle means something only after success.
    // Assigning, not inserting, lets a handle value that is given out again take its new path.
    if (status == ERROR_SUCCESS && key == HKEY_LOCAL_MACHINE && subKey != nullptr) paths_[*result] = subKey;
    return status;
  }
  LONG RegCloseKey(HKEY key) override {
    // Forgotten before the close, so that a handle value used again for a key elsewhere is not
    // noted under the old path.
    paths_.erase(key);
    return registry_.RegCloseKey(key);
  }
  // The question is noted whatever the answer: a value that is not there counts as asked for too,
  // which is what the registry test below needs. A query with a null name, for the key's default
  // value, is not noted, and asking twice leaves one entry.
  LONG RegQueryValueExA(HKEY key, const char* valueName, DWORD* reserved, DWORD* type, BYTE* data,
                        DWORD* dataSize) override {
    const auto path = paths_.find(key);
    if (path != paths_.end() && valueName != nullptr) asked.emplace(path->second, valueName);
    return registry_.RegQueryValueExA(key, valueName, reserved, type, data, dataSize);
  }
  // Key information and the two enumerations are passed on without a note, since they ask for no
  // value by name.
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
  // The keys open at the moment, by handle, with the path each was opened by.
  std::map<HKEY, std::string> paths_;
};

// Tells whether the value exists, not what it holds: an empty value counts as there. A key that
// does not open gives false.
bool HasValue(RegistryServices& registry, const std::string& key, const std::string& value) {
  HKEY handle = nullptr;
  // The handle belongs to this function from here on and is closed on the only way out that
  // follows.
  if (registry.RegOpenKeyExA(HKEY_LOCAL_MACHINE, key.c_str(), 0, KEY_ALL_ACCESS, &handle) != ERROR_SUCCESS)
    return false;
  // With neither a type nor a data buffer the query succeeds for any value that exists, whatever
  // its type and size.
  const bool found = registry.RegQueryValueExA(handle, value.c_str(), nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS;
  registry.RegCloseKey(handle);
  return found;
}

// The snapshot taken on a recorded machine through the host side, with
// every registry value it asks for noted.
class RecordedSnapshot {
 public:
  RecordedSnapshot(fake::FakeMachine& scripted, const RecordedMachine& recorded)
      : host_(scripted, recorded), noting_(*host_.Services().registry) {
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
  host::RenderedFacts Rendered() { return host_.Host().Rendered(); }
  DriveServices* Drives() { return host_.Services().drives; }

 private:
  RecordedHost host_;
  NotingRegistry noting_;
  // A copy of the host's services with the registry replaced; this is what Component() installs.
  Machine services_;
  std::unique_ptr<sysinfo::TBriselSysInfo> component_;
};

using velmar::recorded::Script;

// The display adapter's key is named after its driver: one key for all.
std::string AsOneKey(const std::string& key) {
  // The driver's name stands between this prefix and the ending: a key ...\Services\i915\Device0
  // becomes ...\Services\*\Device0. Kept apart, the keys would each need all their values filled
  // by machines with that one driver, and a driver that reports no memory of its own could not
  // meet that.
  static const std::string services = "System\\CurrentControlSet\\Services\\";
  // Both ends are compared with regard to case. A key that does not match is returned unchanged.
  if (!key.starts_with(services) || !key.ends_with("\\Device0")) return key;
  return services + "*\\Device0";
}

// One set of names on both sides: every value the snapshot asks for is
// filled by a host area on at least one recorded machine, or is listed as
// absent on Linux with its reason, and then on no machine filled.
TEST(RecordedMachineRegistry, EveryValueTheSnapshotAsksForIsFilledSomewhereOrAbsentWithAReason) {
  std::map<std::pair<std::string, std::string>, std::vector<std::string>> filledOn;  // by the machines' names
  for (const RecordedMachine& recorded : Machines()) {
    // This global outlives a component. It is cleared for each machine, as this test builds
    // several components in one body without the fixture.
    sysinfo::SetupModuleHandle = nullptr;
    fake::FakeMachine scripted;
    Script(scripted);
    RecordedSnapshot snapshot(scripted, recorded);
    // Called for its effect only: constructing the component asks the registry for the values.
    snapshot.Component();
    for (const auto& asked : snapshot.Asked().asked) {
      // The entry is made even when the value is not found below. A list that stays empty is how a
      // value filled nowhere shows up.
      auto& machines = filledOn[{AsOneKey(asked.first), asked.second}];
      // The probe uses the key as it was asked for, with the real driver name; the merged form is
      // only for collecting.
      if (HasValue(snapshot.HostRegistry(), asked.first, asked.second)) machines.emplace_back(recorded.name);
    }
  }
  // Without any noted question the loop below would check nothing and the test would pass.
  ASSERT_FALSE(filledOn.empty());
  for (const auto& [asked, machines] : filledOn) {
    const auto& [key, value] = asked;
    // The key is the merged one, so an absent display value has to be listed under the key with
    // the asterisk.
    const host::AbsentValue* absent = host::FindAbsentValue(key, value);
    if (absent != nullptr) {
      // The message is put together only on failure, when the list has at least one machine, so
      // front() is valid there.
      EXPECT_TRUE(machines.empty()) << key << " : " << value << " is listed as absent on Linux (" << absent->reason
                                    << ") but " << machines.front() << " has it";
    } else {
      EXPECT_FALSE(machines.empty()) << key << " : " << value
                                     << " is asked for, filled on no recorded machine and not listed as absent";
    }
  }
}

// The report of sources over recorded machines: where a value came from,
// or why it is empty, as the host services rendered it from the tree.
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
      {"laptop-intel", "biosCopyright", SourceKind::kContract,
       "/sys/class/dmi/id/bios_vendor and /sys/class/dmi/id/bios_version "
       "(HKEY_LOCAL_MACHINE\\HARDWARE\\DESCRIPTION\\System \"SystemBiosVersion\") as a list of texts"},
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
  for (const RecordedMachine& recorded : Machines()) {
    SCOPED_TRACE(recorded.name);
    sysinfo::SetupModuleHandle = nullptr;
    fake::FakeMachine scripted;
    Script(scripted);
    RecordedSnapshot snapshot(scripted, recorded);
    const sysinfo::TBriselSysInfo& component = snapshot.Component();
    const auto sources = report::ExplainSources(component, snapshot.Rendered());
    ASSERT_EQ(sources.size(), sysinfo::PublishedProperties().size());
    // An empty value never claims a source it did not have, and every
    // property has its explanation.
    for (const auto& source : sources) {
      EXPECT_NE(source.detail, "no source is known") << source.name;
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

// A later query of another drive does not change what the selected drive's
// properties are explained from.
TEST(RecordedMachineSources, TheSelectedDrivesFactsHoldAfterAnotherDriveIsAsked) {
  const RecordedMachine recorded = MachineNamed("laptop-printers");
  sysinfo::SetupModuleHandle = nullptr;
  fake::FakeMachine scripted;
  Script(scripted);
  RecordedSnapshot snapshot(scripted, recorded);
  const sysinfo::TBriselSysInfo& component = snapshot.Component();
  // D: is /run/media/mkowalski/KINGSTON, a vfat stick without a label link.
  DriveServices& drives = *snapshot.Drives();
  DWORD sectors = 0, bytes = 0, free = 0, total = 0, serial = 0, length = 0, flags = 0;
  char label[64], kind[64];
  ASSERT_EQ(drives.GetDiskFreeSpaceA("D:\\", &sectors, &bytes, &free, &total), 1);
  ASSERT_EQ(drives.GetVolumeInformationA("D:\\", label, sizeof label, &serial, &length, &flags, kind, sizeof kind), 1);
  const auto sources = report::ExplainSources(component, snapshot.Rendered());
  const auto detail = [&](std::string_view name) {
    const auto found = std::find_if(sources.begin(), sources.end(),
                                    [&](const report::PropertySource& source) { return source.name == name; });
    return found != sources.end() ? found->detail : std::string("no such property");
  };
  EXPECT_EQ(detail("dskFreeSpace"), "statvfs of /");
  EXPECT_EQ(detail("dskFileSystem"), "/proc/self/mountinfo: btrfs at /, from /dev/nvme0n1p3");
}


// What the component fills by itself, and what it reads from a registry
// value and a call's answer together, is told from the answers the host
// services rendered: an answer not from its source replaces the
// component's own text, a name call answers where the registry value was
// not rendered, and a setup library that was loaded stands alone.
TEST(RecordedMachineSources, TheRenderedAnswersDecideTheOwnAndTheJoinedProperties) {
  using report::SourceKind;
  const RecordedMachine recorded = MachineNamed("laptop-intel");
  sysinfo::SetupModuleHandle = nullptr;
  fake::FakeMachine scripted;
  Script(scripted);
  RecordedSnapshot snapshot(scripted, recorded);
  const sysinfo::TBriselSysInfo& component = snapshot.Component();
  const std::string nameKey = "HKEY_LOCAL_MACHINE\\" + std::string(reg::kComputerNameKey) + " \"" +
                              std::string(reg::kComputerName) + "\"";
  struct Case {
    const char* what;
    const char* call;
    const char* field;
    const char* argument;
    host::AnswerOrigin answer;
    bool nameValueMissing;  // the area left the computer name out
    const char* property;
    SourceKind kind;
    std::string detail;
  } const cases[] = {
      {"a clock whose zone file did not answer", answers::kGetLocalTime, answers::kSystemTime, "",
       {host::AnswerKind::kMissing, "the zone file did not answer; UTC instead"}, false, "cmpLastBoot",
       SourceKind::kMeasured,
       "the time-stamp counter's count at the snapshot, less from the clock: the zone file did not answer; UTC instead"},
      {"a clock that answered", answers::kGetLocalTime, answers::kSystemTime, "",
       {host::AnswerKind::kSource, "clock_gettime"}, false, "cmpLastBoot", SourceKind::kMeasured,
       "the local time less the time since the machine started (the time-stamp counter's count), at the snapshot"},
      {"a resolver that did not answer", answers::kGethostbyname, answers::kAddressList, "",
       {host::AnswerKind::kMissing, "the resolver did not answer in 2 s"}, false, "cmpIPAddress", SourceKind::kMissing,
       "the resolver did not answer in 2 s"},
      {"a computer name from the name call", answers::kGetComputerName, answers::kNameBuffer, "",
       {host::AnswerKind::kSource, "uname: the node name"}, true, "cmpName", SourceKind::kSource,
       "uname: the node name (the name call, as " + nameKey + " is absent: /proc/sys/kernel/hostname is missing)"},
      {"a computer name from the registry, the name call not needed", answers::kGetComputerName, answers::kNameBuffer,
       "", {host::AnswerKind::kSource, "uname: the node name"}, false, "cmpName", SourceKind::kSource,
       "/proc/sys/kernel/hostname (" + nameKey + ")"},
      {"a loaded setup library", answers::kGetModuleHandle, answers::kResult, answers::kSetupLibrary,
       {host::AnswerKind::kSource, "dsetup.dll is loaded in this process"}, false, "drxVersion", SourceKind::kSource,
       "dsetup.dll is loaded in this process"},
      {"a setup library not loaded", answers::kGetModuleHandle, answers::kResult, answers::kSetupLibrary,
       {host::AnswerKind::kMissing, "dsetup.dll is not loaded in this process"}, false, "drxVersion",
       SourceKind::kNoCounterpart, "dsetup.dll is not loaded in this process, and HKEY_LOCAL_MACHINE\\SOFTWARE"},
  };
  for (const Case& c : cases) {
    host::RenderedFacts rendered = snapshot.Rendered();
    rendered.answers[answers::AnswerPlace(c.call, c.field, c.argument)] = c.answer;
    if (c.nameValueMissing)
      rendered.registryValues[host::ValuePlace(reg::kComputerNameKey, reg::kComputerName)] = {
          false, "/proc/sys/kernel/hostname is missing", platform::REG_NONE, ""};
    const auto sources = report::ExplainSources(component, rendered);
    const auto found = std::find_if(sources.begin(), sources.end(),
                                    [&](const report::PropertySource& source) { return source.name == c.property; });
    ASSERT_NE(found, sources.end()) << c.what;
    EXPECT_EQ(report::SourceKindName(found->kind), report::SourceKindName(c.kind)) << c.what << ": " << found->detail;
    EXPECT_TRUE(found->detail.starts_with(c.detail)) << c.what << ": " << found->detail;
  }
}

// The values the snapshot gets but leaves their property empty, told from
// what the services rendered: a value it cannot read as its area stored
// it (the BIOS's list of texts, read as binary data), and a file a value
// names whose version resource the version service found none of.
TEST(RecordedMachineSources, TheStoredTypesAndTheFileAnswersTellWhyAValueLeftItsPropertyEmpty) {
  using report::SourceKind;
  const RecordedMachine recorded = MachineNamed("laptop-intel");
  fake::FakeMachine scripted;
  Script(scripted);
  RecordedSnapshot snapshot(scripted, recorded);
  const sysinfo::TBriselSysInfo& component = snapshot.Component();
  const std::string biosPlace = host::ValuePlace(reg::kSystemKey, reg::kSystemBiosVersion);
  const std::string odbcPlace = host::ValuePlace(reg::kOdbcFileListKey, reg::kOdbc32Dll);
  const std::string biosKey = "HKEY_LOCAL_MACHINE\\HARDWARE\\DESCRIPTION\\System \"SystemBiosVersion\")";
  const std::string odbcKey =
      "/usr/lib/x86_64-linux-gnu/libodbc.so.2 (HKEY_LOCAL_MACHINE\\SOFTWARE\\ODBC\\ODBCINST.INI\\ODBC Core\\FileList "
      "\"ODBC32.DLL\")";

  // What the areas and the version service rendered, as they stored and
  // answered it.
  const host::RenderedFacts rendered = snapshot.Rendered();
  ASSERT_EQ(rendered.registryValues.count(biosPlace), 1u);
  EXPECT_EQ(rendered.registryValues.at(biosPlace).type, REG_MULTI_SZ);
  EXPECT_EQ(rendered.registryValues.at(biosPlace).data, "") << "a list of texts keeps no text of its own";
  ASSERT_EQ(rendered.registryValues.count(odbcPlace), 1u);
  const host::ValueOrigin& odbc = rendered.registryValues.at(odbcPlace);
  EXPECT_EQ(odbc.type, REG_SZ);
  EXPECT_EQ(odbc.data, "C:\\usr\\lib\\x86_64-linux-gnu\\libodbc.so.2");
  const std::string fileAnswer = answers::AnswerPlace(answers::kGetFileVersionInfoSize, answers::kResult, odbc.data);
  ASSERT_EQ(rendered.answers.count(fileAnswer), 1u);
  EXPECT_EQ(rendered.answers.at(fileAnswer).kind, host::AnswerKind::kNoCounterpart);
  // A value below a key named by the machine (the adapter's, after its
  // driver) keeps its type as well.
  const auto adapter = rendered.registryValues.find(host::ValuePlace(reg::kAdapterKeyPattern, reg::kHardwareChipType));
  ASSERT_NE(adapter, rendered.registryValues.end());
  ASSERT_TRUE(adapter->second.found);
  EXPECT_EQ(adapter->second.type, REG_BINARY);

  struct Case {
    const char* what;
    std::function<void(host::RenderedFacts&)> change;
    const char* property;
    SourceKind kind;
    std::string detail;
  } const cases[] = {
      {"a list of texts read as binary data", [](host::RenderedFacts&) {}, "biosCopyright", SourceKind::kContract,
       "SystemBiosVersion holds /sys/class/dmi/id/bios_vendor and /sys/class/dmi/id/bios_version (" + biosKey +
           " as a list of texts, as the NT family keeps it; the snapshot reads it as binary data only, so the "
           "copyright stays empty"},
      {"a value stored as the snapshot reads it",
       [&](host::RenderedFacts& r) { r.registryValues[biosPlace].type = REG_BINARY; }, "biosCopyright",
       SourceKind::kSource, "/sys/class/dmi/id/bios_vendor and /sys/class/dmi/id/bios_version (" + biosKey},
      {"a value whose type was not kept", [&](host::RenderedFacts& r) { r.registryValues[biosPlace].type = REG_NONE; },
       "biosCopyright", SourceKind::kSource,
       "/sys/class/dmi/id/bios_vendor and /sys/class/dmi/id/bios_version (" + biosKey},
      {"a Linux library", [](host::RenderedFacts&) {}, "dbODBCVersion", SourceKind::kNoCounterpart,
       "the driver manager " + odbcKey +
           " is a Linux library: it has no version resource, which only Windows executables carry"},
      {"a file that could not be read",
       [&](host::RenderedFacts& r) { r.answers[fileAnswer] = {host::AnswerKind::kMissing, "it is gone"}; },
       "dbODBCVersion", SourceKind::kMissing, odbcKey + ": it is gone"},
      {"a file with a version resource",
       [&](host::RenderedFacts& r) { r.answers[fileAnswer] = {host::AnswerKind::kSource, "its resource"}; },
       "dbODBCVersion", SourceKind::kSource, odbcKey},
      {"a file not asked of the version service", [&](host::RenderedFacts& r) { r.answers.erase(fileAnswer); },
       "dbODBCVersion", SourceKind::kSource, odbcKey},
      {"a value whose text was not kept", [&](host::RenderedFacts& r) { r.registryValues[odbcPlace].data.clear(); },
       "dbODBCVersion", SourceKind::kSource, odbcKey},
  };
  for (const Case& c : cases) {
    host::RenderedFacts changed = rendered;
    c.change(changed);
    const auto sources = report::ExplainSources(component, changed);
    const auto found = std::find_if(sources.begin(), sources.end(),
                                    [&](const report::PropertySource& source) { return source.name == c.property; });
    ASSERT_NE(found, sources.end()) << c.what;
    EXPECT_EQ(report::SourceKindName(found->kind), report::SourceKindName(c.kind)) << c.what << ": " << found->detail;
    EXPECT_EQ(found->detail, c.detail) << c.what;
  }
}

// The report of sources made private, machine by machine: no explanation
// names a value the private report hides (a volume label, a host or user
// name), in the plain or the JSON form, while the full report's do; and
// every registry value an explanation calls absent is named by its key and
// its value's name.
TEST(RecordedMachineSources, PrivateExplanationsNameNoHiddenValueAndAbsentValuesNameKeyAndValue) {
  std::size_t secretsShownInFull = 0;
  const std::regex absentValue(R"(HKEY_LOCAL_MACHINE\\[^"]+ "[^"]+" is absent)");
  for (const RecordedMachine& recorded : Machines()) {
    SCOPED_TRACE(recorded.name);
    sysinfo::SetupModuleHandle = nullptr;
    fake::FakeMachine scripted;
    Script(scripted);
    RecordedSnapshot snapshot(scripted, recorded);
    const sysinfo::TBriselSysInfo& component = snapshot.Component();
    host::RenderedFacts rendered = snapshot.Rendered();
    std::vector<std::string> secrets;
    for (const auto& property : report::ReadProperties(component, report::Privacy::kShowAll)) {
      const auto* text = std::get_if<std::string>(&property.value);
      const auto& identifying = report::IdentifyingProperties();
      if (text != nullptr && text->size() > 1 &&
          std::find(identifying.begin(), identifying.end(), property.name) != identifying.end())
        secrets.push_back(*text);
    }
    ASSERT_FALSE(secrets.empty());
    // A source whose explanation names the value itself, as a user
    // database's may.
    rendered.answers[answers::AnswerPlace(answers::kGetUserName, answers::kNameBuffer)] = {
        host::AnswerKind::kSource, "the user database's entry " + component.osUser() + " for this user"};
    for (const auto& source : report::ExplainSources(component, rendered)) {
      for (const std::string& secret : secrets)
        if (source.detail.find(secret) != std::string::npos) ++secretsShownInFull;
      if (source.detail.find(" is absent") != std::string::npos) {
        EXPECT_TRUE(std::regex_search(source.detail, absentValue)) << source.name << ": " << source.detail;
      }
    }
    const auto hidden = report::ExplainSources(component, rendered, report::Privacy::kHideIdentifying);
    const auto failures = report::HostFailures(rendered);
    for (const std::string& output : {report::PlainSources(hidden, failures), report::JsonSources(hidden, failures)})
      for (const std::string& secret : secrets)
        EXPECT_EQ(output.find(secret), std::string::npos) << "\"" << secret << "\" in\n" << output;
  }
  EXPECT_GT(secretsShownInFull, 0u) << "no full explanation names a hidden value: the check above proves nothing";
}

// The display adapter's names in the ID database are UTF-8, stored as wide
// text and read back a byte at a time but the zero ones: a letter outside
// Latin-1 then reads as other bytes (U+0A41 as "A" and a line end, U+1B4B
// as "K" and an escape, U+0100 as 0x01). Such a name is absent at the
// source, so no output carries a control; a Latin-1 letter reads as itself.
TEST(RecordedMachineAdapterTexts, ANameWhoseWideBytesReadAsControlsIsAbsentInEveryOutput) {
  struct Case {
    const char* what;
    std::string vendor;
    std::string adapter;  // vidAdapter as read
  } const cases[] = {
      {"letters that read as controls", "ATI \u0A41\u1B4B\u0100", ""},
      {"a wide letter whose bytes read as a UTF-8 C1 control", "ATI \u85C2", ""},
      {"a Latin-1 letter", "Matrox \u00C9lectronique", "Matrox \xC9lectronique Navi 23 [Radeon RX 6600/6600 XT/6600M]"},
  };
  const std::vector<RecordedMachine> machines = Machines();
  const RecordedMachine& amd = *std::find_if(machines.begin(), machines.end(), [](const RecordedMachine& m) {
    return std::string_view(m.name) == "desktop-amd";
  });
  for (const Case& c : cases) {
    const velmar::testing::TemporaryTree tree;
    ASSERT_TRUE(tree.ok());
    std::filesystem::copy(Folder(amd.name), tree.Root(),
                          std::filesystem::copy_options::recursive | std::filesystem::copy_options::copy_symlinks);
    std::string ids = std::string("1002  ") + c.vendor + "\n\t73ff  Navi 23 [Radeon RX 6600/6600 XT/6600M]\n";
    tree.Write("/usr/share/misc/pci.ids", ids);
    sysinfo::SetupModuleHandle = nullptr;
    fake::FakeMachine scripted;
    Script(scripted);
    RecordedMachine copied = amd;
    copied.folder = tree.Root();
    RecordedSnapshot snapshot(scripted, copied);
    const sysinfo::TBriselSysInfo& component = snapshot.Component();
    EXPECT_EQ(velmar::testing::PropertyText(component, "vidAdapter"), c.adapter) << c.what;
    EXPECT_EQ(velmar::testing::PropertyText(component, "vidChip"), "Navi 23 [Radeon RX 6600/6600 XT/6600M]") << c.what;
    const std::string outputs[] = {report::PlainReport(component), report::JsonReport(component),
                                   report::MetricsReport(component, report::MachineFacts{},
                                                         report::MetricsFormat::kPrometheusText),
                                   report::MetricsReport(component, report::MachineFacts{},
                                                         report::MetricsFormat::kOpenMetrics)};
    for (const std::string& output : outputs) {
      for (const char control : {'\x1B', '\x01'})
        EXPECT_EQ(output.find(control), std::string::npos) << c.what << ": a raw control in\n" << output;
      EXPECT_EQ(output.find("\\u001"), std::string::npos) << c.what << ": an escaped control in\n" << output;
      EXPECT_EQ(output.find("A\\n"), std::string::npos) << c.what << ": a line end in\n" << output;
    }
    if (c.adapter.empty()) {
      EXPECT_NE(outputs[0].find("vidAdapter: \n"), std::string::npos) << c.what;
      EXPECT_NE(outputs[1].find("\"vidAdapter\": \"\""), std::string::npos) << c.what;
      EXPECT_NE(outputs[2].find("video_adapter=\"\""), std::string::npos) << c.what;
    }
  }
}

}  // namespace
