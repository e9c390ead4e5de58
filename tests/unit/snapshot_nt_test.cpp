// The NT family's steps of the snapshot on scripted machines.
#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

#include "platform/registry_names.h"
#include "tests/unit/snapshot_fixture.h"

namespace {

using namespace platform;
using velmar::testing::CaseName;
using velmar::testing::FamilySnapshotTest;
using velmar::testing::FamilyStepTest;
using velmar::testing::StepCase;

// Hexadecimal bytes for a registry description: `count` bytes of `byte`,
// then the rest.
std::string HexBytes(int count, const char* byte, const std::string& rest = "") {
  // Commas stand only between bytes, never at either end: HexBytes(2, "42", "00") gives
  // "42,42,00", and a count of 0 gives `rest` alone.
  std::string text;
  for (int i = 0; i < count; ++i) text += (i > 0 ? "," : "") + std::string(byte);
  if (!rest.empty()) text += (count > 0 ? "," : "") + rest;
  return text;
}

using NtSnapshotTest = FamilySnapshotTest<VER_PLATFORM_WIN32_NT>;
using NtCase = StepCase;

// Ties the shared case runner to the NT platform id. The base constructor sets that id on the fake
// machine, so it is in place before RunCase builds the component.
class NtStepTest : public FamilyStepTest<VER_PLATFORM_WIN32_NT> {};

// Every row of the NtStepTest tables runs through this one body: the registry is described, the
// first use of the component takes the snapshot, and only then are the properties and the count of
// open handles checked. A new row therefore needs only a registry and the properties it expects.
TEST_P(NtStepTest, FillsItsProperties) { RunCase(); }

// --- 1. Registration and version ---

INSTANTIATE_TEST_SUITE_P(
    Registration, NtStepTest,
    ::testing::Values(
        NtCase{"all four", R"([SOFTWARE\Microsoft\Windows NT\CurrentVersion]
                 "RegisteredOrganization"="Velmar Ltd"
                 "RegisteredOwner"="Kim Park"
                 "CurrentType"="Uniprocessor Free"
                 "ProductID"="51222-270-0000007-05713")",
               {{"osRegOrg", "Velmar Ltd"}, {"osRegUser", "Kim Park"}, {"osVersionName", "Uniprocessor Free"},
                {"osSerial", "51222-270-0000007-05713"}}},
        NtCase{"missing values are cleared", R"([SOFTWARE\Microsoft\Windows NT\CurrentVersion]
                 "RegisteredOwner"="Kim Park")",
               {{"osRegOrg", ""}, {"osRegUser", "Kim Park"}, {"osVersionName", ""}, {"osSerial", ""}}},
        NtCase{"the 95/98 key is not read", R"([SOFTWARE\Microsoft\Windows\CurrentVersion]
                 "RegisteredOwner"="Kim Park"
                 "Version"="Windows 98")",
               {{"osRegUser", ""}, {"osVersionName", ""}}},
        NtCase{"a value that is not text ends the step there", R"([SOFTWARE\Microsoft\Windows NT\CurrentVersion]
                 "RegisteredOrganization"="Velmar Ltd"
                 "RegisteredOwner"="Kim Park"
                 "CurrentType"=dword:00000001
                 "ProductID"="51222"
                 [SOFTWARE\Microsoft\Windows NT\CurrentVersion\NetworkCards\1]
                 "Description"="NE2000")",
               {{"osRegOrg", "Velmar Ltd"}, {"osRegUser", "Kim Park"}, {"osVersionName", ""}, {"osSerial", ""},
                {"netAdapter", "NE2000"}}}),
    CaseName());

// --- 2. Sound adapter ---

INSTANTIATE_TEST_SUITE_P(
    SoundAdapter, NtStepTest,
    ::testing::Values(
        NtCase{"the key that names itself audio", R"([SYSTEM\CurrentControlSet\Enum\PCI\VEN_1274]
                 "FunctionDesc"="Network"
                 [SYSTEM\CurrentControlSet\Enum\PCI\VEN_1102&DEV_0002\3&61AAA01]
                 "FunctionDesc"="Audio"
                 "DeviceDesc"="Creative SB Live!")",
               {{"sndAdapter", "Creative SB Live!"}}},
        NtCase{"found without a description", R"([SYSTEM\CurrentControlSet\Enum\PCI\VEN_1102]
                 "FunctionDesc"="Audio")",
               {{"sndAdapter", ""}}},
        NtCase{"nothing found", R"([SYSTEM\CurrentControlSet\Enum\PCI\VEN_1102]
                 "FunctionDesc"="audio"
                 "DeviceDesc"="Creative SB Live!")",
               {{"sndAdapter", ""}}},
        NtCase{"a description that is not text", R"([SYSTEM\CurrentControlSet\Enum\PCI\VEN_1102]
                 "FunctionDesc"="Audio"
                 "DeviceDesc"=hex:41,42
                 [HARDWARE\DESCRIPTION\System]
                 "Identifier"="AT/AT COMPATIBLE")",
               {{"sndAdapter", ""}, {"biosName", "AT/AT COMPATIBLE"}}}),
    CaseName());

// The search through the Enum keys hands on which key it found, not an open handle, so the step
// must open that key once more to read the description.
TEST_F(NtSnapshotTest, TheFoundSoundKeyIsOpenedAgainForItsDescription) {
  Registry(R"([SYSTEM\CurrentControlSet\Enum\PCI\VEN_1102]
              "FunctionDesc"="Audio"
              "DeviceDesc"="Creative SB Live!")");
  // The first call of Component() takes the snapshot, so the registry must be described before
  // this line and the opens counted after it.
  EXPECT_EQ(Component().sndAdapter(), "Creative SB Live!");
  EXPECT_EQ(Opens("SYSTEM\\CurrentControlSet\\Enum\\PCI\\VEN_1102"), 2);  // the search's, then the step's
}

// --- 3. BIOS ---

const std::string kSystemKey = "[HARDWARE\\DESCRIPTION\\System]\n";

// Binary text ends at its first zero byte: the system version in the first row shows "AWARD - 1"
// and drops what follows the 00. Without a zero, all bytes are taken, up to 106 for the system
// version and 151 for the video version. One byte more leaves the property empty rather than cut
// short, and the steps after it still run. The rows on both sides of each limit belong together;
// change them as a pair.
INSTANTIATE_TEST_SUITE_P(
    Bios, NtStepTest,
    ::testing::Values(
        NtCase{"all values", kSystemKey + R"("Identifier"="AT/AT COMPATIBLE"
                 "SystemBiosVersion"=hex:41,57,41,52,44,20,2d,20,31,00,42,49,4f,53,00,00
                 "SystemBiosDate"="04/15/99"
                 "VideoBiosVersion"=hex:56,47,41,00,31,2e,30,00
                 "VideoBiosDate"="01/01/98")",
               {{"biosName", "AT/AT COMPATIBLE"}, {"biosCopyright", "AWARD - 1"}, {"biosDate", "04/15/99"},
                {"biosVideoVersion", "VGA"}, {"biosVideoDate", "01/01/98"}, {"biosExtendedInfo", ""}}},
        NtCase{"a system version of 106 bytes without a zero: all of them",
               kSystemKey + "\"SystemBiosVersion\"=hex:" + HexBytes(106, "42") + "\n",
               {{"biosCopyright", std::string(106, 'B')}}},
        NtCase{"a system version of 107 bytes does not fit: empty",
               kSystemKey + "\"SystemBiosVersion\"=hex:" + HexBytes(107, "42") + "\n\"SystemBiosDate\"=\"04/15/99\"",
               {{"biosCopyright", ""}, {"biosDate", "04/15/99"}}},
        NtCase{"a system version stored as a list of texts: empty", kSystemKey + R"("SystemBiosVersion"=multi:"A","B"
                 "SystemBiosDate"="04/15/99")",
               {{"biosCopyright", ""}, {"biosDate", "04/15/99"}}},
        NtCase{"a video version of 151 bytes fits, 152 would not",
               kSystemKey + "\"VideoBiosVersion\"=hex:" + HexBytes(151, "56") + "\n",
               {{"biosVideoVersion", std::string(151, 'V')}}},
        NtCase{"a video version of 152 bytes: empty, the video date still read",
               kSystemKey + "\"VideoBiosVersion\"=hex:" + HexBytes(152, "56") + "\n\"VideoBiosDate\"=\"01/01/98\"",
               {{"biosVideoVersion", ""}, {"biosVideoDate", "01/01/98"}}},
        // Each of the four steps opens the key anew: a failing one stops only itself.
        NtCase{"an identifier that is not text stops only its own step", kSystemKey + R"("Identifier"=dword:00000001
                 "SystemBiosVersion"=hex:41,00
                 "SystemBiosDate"="04/15/99"
                 "VideoBiosDate"="01/01/98")",
               {{"biosName", ""}, {"biosCopyright", "A"}, {"biosDate", "04/15/99"}, {"biosVideoDate", "01/01/98"}}},
        NtCase{"a system date that is not text", kSystemKey + R"("Identifier"="PC"
                 "SystemBiosDate"=hex:30,34
                 "VideoBiosDate"="01/01/98")",
               {{"biosName", "PC"}, {"biosDate", ""}, {"biosVideoDate", "01/01/98"}}},
        NtCase{"a video date that is not text", kSystemKey + R"("VideoBiosVersion"=hex:56,00
                 "VideoBiosDate"=dword:00000001)",
               {{"biosVideoVersion", "V"}, {"biosVideoDate", ""}}},
        NtCase{"the key missing: all empty", "",
               {{"biosName", ""}, {"biosCopyright", ""}, {"biosDate", ""}, {"biosVideoVersion", ""},
                {"biosVideoDate", ""}, {"biosExtendedInfo", ""}}}),
    CaseName());

// The key exists but holds no values, so the count shows the opens the steps make whatever they
// find. The table above takes five properties from this key, so four opens mean that one of them
// serves two values.
TEST_F(NtSnapshotTest, TheBiosKeyIsOpenedOnceForEachOfItsFourSteps) {
  Registry(kSystemKey);
  Component();
  EXPECT_EQ(Opens("HARDWARE\\DESCRIPTION\\System"), 4);
}

// Two checks are needed: the empty name shows that the ROM text was not used, and the read count
// shows that the ROM area was not even looked at.
TEST_F(NtSnapshotTest, TheBiosRomIsNotReadOnTheNtFamily) {
  // The explicit length of 9 keeps the closing zero after the eight characters of the name; built
  // from the literal alone, the string would end before it.
  machine.firmware.Write(0xFE061, std::string("ROM NAME\0", 9));
  EXPECT_EQ(Component().biosName(), "");
  EXPECT_EQ(machine.firmware.readCount, 0);
}

// --- 4. Video adapter ---

const std::string kDeviceMap = "[HARDWARE\\DEVICEMAP\\VIDEO]\n";
// Inside quoted registry text a backslash is doubled, and the raw string passes both on. The value
// itself therefore reads \REGISTRY\Machine\System\ControlSet001\Services\vga\Device0.
const std::string kVgaDevicePath =
    R"("\\Device\\Video0"="\\REGISTRY\\Machine\\System\\ControlSet001\\Services\\vga\\Device0")"
    "\n";
// This must equal the part of kVgaDevicePath after "Machine\", or the step finds no adapter key.
// In a key heading the backslashes are single, so here they are doubled only for C++.
const std::string kVgaKey = "[System\\ControlSet001\\Services\\vga\\Device0]\n";
// "S3 Trio" and "8 bit" in little-endian 16-bit characters.
const std::string kAdapterValues = R"("HardwareInformation.AdapterString"=hex:53,00,33,00,20,00,54,00,72,00,69,00,6f,00,00,00
"HardwareInformation.DacType"=hex:38,00,20,00,62,00,69,00,74,00,00,00
"HardwareInformation.ChipType"=hex:54,00,72,00,69,00,6f,00,36,00,34,00
)";

// Describes a complete adapter: the device map, the path it holds, and the key that path leads to.
// The memory size comes last because it belongs to the key heading still in force, the adapter's.
// An empty argument leaves the value out altogether, while "hex:" stores a value of no bytes; the
// cases below need both.
std::string VgaMachine(const std::string& memorySize) {
  return kDeviceMap + kVgaDevicePath + kVgaKey + kAdapterValues +
         (memorySize.empty() ? "" : "\"HardwareInformation.MemorySize\"=" + memorySize + "\n");
}

// The memory size is a little-endian 32-bit number that reads as signed. Bytes 00,00,80,00 make
// 0x00800000, which is 8388608; 00,80 make 0x8000, which is 32768, the upper bytes staying 0; four
// ff bytes make -1. Five bytes do not fit, so the property keeps its 0. For the texts the limit is
// 255 bytes, and 256 leave the property empty. In the row without Machine, the seven characters
// "1234567" are skipped and the key is System\Video\0001.
INSTANTIATE_TEST_SUITE_P(
    VideoAdapter, NtStepTest,
    ::testing::Values(
        NtCase{"the adapter key after Machine", VgaMachine("hex:00,00,80,00"),
               {{"vidAdapter", "S3 Trio"}, {"vidDAC", "8 bit"}, {"vidChip", "Trio64"}, {"vidMemory", "8388608"}}},
        NtCase{"memory size missing: 0", VgaMachine(""), {{"vidAdapter", "S3 Trio"}, {"vidMemory", "0"}}},
        NtCase{"memory size of 2 bytes: the rest of the number is 0", VgaMachine("hex:00,80"),
               {{"vidMemory", "32768"}}},
        NtCase{"memory size of 0 bytes", VgaMachine("hex:"), {{"vidMemory", "0"}}},
        NtCase{"memory size of 4 GiB less one reads negative", VgaMachine("hex:ff,ff,ff,ff"), {{"vidMemory", "-1"}}},
        NtCase{"memory size of 5 bytes: unchanged", VgaMachine("hex:00,00,80,00,00"),
               {{"vidMemory", "0"}, {"vidChip", "Trio64"}}},
        NtCase{"memory size stored as an integer: unchanged", VgaMachine("dword:00800000"),
               {{"vidMemory", "0"}, {"vidAdapter", "S3 Trio"}}},
        NtCase{"without Machine the key starts at the eighth character",
               kDeviceMap + R"("\\Device\\Video0"="1234567System\\Video\\0001")" + "\n[System\\Video\\0001]\n" +
                   kAdapterValues,
               {{"vidAdapter", "S3 Trio"}, {"vidChip", "Trio64"}}},
        NtCase{"device path missing: unchanged", kDeviceMap + kVgaKey + kAdapterValues,
               {{"vidAdapter", ""}, {"vidMemory", "0"}}},
        NtCase{"device map missing: unchanged", kVgaKey + kAdapterValues, {{"vidAdapter", ""}}},
        NtCase{"device path not text: unchanged, the next step runs",
               kDeviceMap + R"("\\Device\\Video0"=hex:41,00)" + "\n" + kVgaKey + kAdapterValues +
                   "[SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\NetworkCards\\1]\n\"Description\"=\"NE2000\"",
               {{"vidAdapter", ""}, {"netAdapter", "NE2000"}}},
        NtCase{"adapter key missing: unchanged", kDeviceMap + kVgaDevicePath, {{"vidAdapter", ""}, {"vidDAC", ""}}},
        NtCase{"an adapter text that is not binary leaves it and the rest goes on",
               kDeviceMap + kVgaDevicePath + kVgaKey + R"("HardwareInformation.AdapterString"="S3 Trio"
                 "HardwareInformation.DacType"=hex:38,00
                 "HardwareInformation.MemorySize"=hex:00,00,10,00)",
               {{"vidAdapter", ""}, {"vidDAC", "8"}, {"vidChip", ""}, {"vidMemory", "1048576"}}},
        NtCase{"an adapter text longer than 255 bytes is left",
               kDeviceMap + kVgaDevicePath + kVgaKey + "\"HardwareInformation.AdapterString\"=hex:" +
                   HexBytes(256, "41") + "\n\"HardwareInformation.ChipType\"=hex:" + HexBytes(255, "43") + "\n",
               {{"vidAdapter", ""}, {"vidChip", std::string(255, 'C')}}}),
    CaseName());

// The root key holds adapter values of its own, which an empty adapter key
// path would open and read.
std::string RootValuesAndDevicePath(const std::string& devicePath) {
  // The heading "[]" stands for the root key, and the adapter values and memory size must follow
  // it before kDeviceMap opens the next heading. If the step did open an empty path, the
  // properties would show "S3 Trio" and 8388608 instead of staying empty. The device path is put
  // between the quotes unchanged, so it must arrive with its backslashes already doubled.
  return "[]\n" + kAdapterValues + "\"HardwareInformation.MemorySize\"=hex:00,00,80,00\n" + kDeviceMap +
         "\"\\\\Device\\\\Video0\"=\"" + devicePath + "\"\n";
}

// One device path that leaves nothing to use as the adapter key. `what` becomes the test's name
// through CaseName.
struct EmptyAdapterKeyCase {
  const char* what;
  const char* devicePath;  // as registry text, backslashes doubled
  // GoogleTest finds this function by the argument's type and prints the path for a case, where it
  // would otherwise dump the bytes of two pointers.
  friend void PrintTo(const EmptyAdapterKeyCase& c, std::ostream* os) { *os << c.devicePath; }
};

// Takes the parameter interface directly because FamilyStepTest is bound to StepCase; the NT
// platform id still comes from NtSnapshotTest.
class NtEmptyAdapterKeyTest : public NtSnapshotTest, public ::testing::WithParamInterface<EmptyAdapterKeyCase> {};

// The root key is filled with plausible values, so the empty properties show that the step stopped
// and did not merely find nothing.
TEST_P(NtEmptyAdapterKeyTest, EndsTheStepWithTheVideoPropertiesEmpty) {
  Registry(RootValuesAndDevicePath(GetParam().devicePath));
  velmar::testing::ExpectProperties(Component(),
                                    {{"vidAdapter", ""}, {"vidDAC", ""}, {"vidChip", ""}, {"vidMemory", "0"}});
  // Catches an open of the root key even if nothing read from it reached a property.
  EXPECT_EQ(Opens(""), 0) << "the root key was opened for the adapter";
  EXPECT_EQ(machine.registry.OpenHandleCount(), 0u);
}

// The paths reach an empty key in different ways. The first ends right after "Machine\". The other
// two have no Machine, so their key would start at the eighth character: "\Video" has only six
// characters, and "1234567" ends exactly where the key would begin.
INSTANTIATE_TEST_SUITE_P(VideoAdapter, NtEmptyAdapterKeyTest,
                         ::testing::Values(EmptyAdapterKeyCase{"nothing after Machine", R"(\\REGISTRY\\Machine\\)"},
                                           EmptyAdapterKeyCase{"shorter than eight characters", R"(\\Video)"},
                                           EmptyAdapterKeyCase{"seven characters", "1234567"}),
                         CaseName());

// Opens compares whole paths, so a request that still carried "\REGISTRY\Machine\" would count as
// 0. The count of 1 also shows that a single open serves all the adapter values.
TEST_F(NtSnapshotTest, TheAdapterKeyIsCutFromTheDevicePath) {
  Registry(VgaMachine(""));
  Component();
  EXPECT_EQ(Opens("System\\ControlSet001\\Services\\vga\\Device0"), 1);
}

// --- 5. Network adapter ---

INSTANTIATE_TEST_SUITE_P(
    NetworkAdapter, NtStepTest,
    ::testing::Values(NtCase{"the first card", R"([SOFTWARE\Microsoft\Windows NT\CurrentVersion\NetworkCards\1]
                               "Description"="3Com EtherLink III")",
                             {{"netAdapter", "3Com EtherLink III"}}},
                      NtCase{"no description", R"([SOFTWARE\Microsoft\Windows NT\CurrentVersion\NetworkCards\1])",
                             {{"netAdapter", ""}}}),
    CaseName());

// --- 6. DirectX from the registry ---

const std::string kDirectXKey = "[SOFTWARE\\Microsoft\\DirectX]\n";

// The first two bytes of InstalledVersion are the numbers before and after the point, and a
// missing byte counts as 0: 04,07,00,00 gives "4.7", 05 alone gives "5.0", and no bytes at all
// give "0.0". An empty value thus still counts as an answer. Only a value that is absent, too long
// at 8 bytes or of another type lets the Version text take its place, and that text is shown
// unchanged.
INSTANTIATE_TEST_SUITE_P(
    DirectX, NtStepTest,
    ::testing::Values(
        NtCase{"installed version 04 07 00 00", kDirectXKey + R"("InstalledVersion"=hex:04,07,00,00
                 "Version"="4.07.00.0700")",
               {{"drxVersion", "4.7"}}},
        NtCase{"installed version of 8 bytes: the version text instead",
               kDirectXKey + R"("InstalledVersion"=hex:00,00,00,04,00,00,00,07
                 "Version"="4.07.00.0700")",
               {{"drxVersion", "4.07.00.0700"}}},
        NtCase{"installed version of 1 byte", kDirectXKey + R"("InstalledVersion"=hex:05)", {{"drxVersion", "5.0"}}},
        NtCase{"installed version of 0 bytes", kDirectXKey + R"("InstalledVersion"=hex:)", {{"drxVersion", "0.0"}}},
        NtCase{"installed version as a list of texts: the version text",
               kDirectXKey + R"("InstalledVersion"=multi:"4"
                 "Version"="4.06.02.0436")",
               {{"drxVersion", "4.06.02.0436"}}},
        NtCase{"only the version text", kDirectXKey + R"("Version"="4.05.00.0155")", {{"drxVersion", "4.05.00.0155"}}},
        NtCase{"neither", kDirectXKey, {{"drxVersion", ""}}},
        NtCase{"a version that is not text", kDirectXKey + R"("Version"=dword:00000004)", {{"drxVersion", ""}}}),
    CaseName());

// The registry would give "5.0" and the library gives "4.7", so the property tells which source
// was used.
TEST_F(NtSnapshotTest, ASetupLibraryAnswerKeepsTheDirectXKeyClosed) {
  Registry(kDirectXKey + R"("InstalledVersion"=hex:05,00,00,00)");
  // The three numbers are result, version and revision. The library must be loaded before
  // Component() is first called, because the snapshot looks for it while the component is built.
  LoadSetupLibrary({1, 4, 7});
  EXPECT_EQ(Component().drxVersion(), "4.7");
  EXPECT_EQ(Opens("SOFTWARE\\Microsoft\\DirectX"), 0);
}

// The registry does hold a monitor name, so an empty property together with no opens shows that
// the step is skipped on this family, not that its search failed.
TEST_F(NtSnapshotTest, NoMonitorNameOnTheNtFamily) {
  Registry(R"([Enum\Monitor\Default_Monitor\0001]
              "DeviceDesc"="Plug and Play Monitor")");
  EXPECT_EQ(Component().monName(), "");
  EXPECT_EQ(Opens("Enum\\Monitor\\Default_Monitor\\0001"), 0);
}

}  // namespace

// --- The registry places the report of sources names ---

// A value's name or text as registry text: backslashes doubled.
std::string Quoted(std::string_view text) {
  // Turns \Device\Video0 into "\\Device\\Video0", quotation marks included. Only backslashes are
  // doubled, so the text must not contain a quotation mark itself.
  std::string quoted = "\"";
  for (const char c : text) quoted += c == '\\' ? std::string("\\\\") : std::string(1, c);
  return quoted + "\"";
}

// The key a place names, with a name of this machine where it varies.
std::string KeyOf(const platform::reg::PropertyValuePlace& place) {
  // A key without a star is returned as it stands. Otherwise the first star gives way to a device,
  // PCI\VEN_1102, under the Enum key, or to the service name vga elsewhere. Only one star is
  // replaced, so a place may hold no more than one.
  std::string key(place.key);
  if (const std::size_t star = key.find('*'); star != std::string::npos)
    key.replace(star, 1, key.starts_with(reg::kEnumKey) ? "PCI\\VEN_1102" : "vga");
  return key;
}

// A registry holding the place's value alone, as the property's step reads
// it, and what the property then shows.
std::pair<std::string, std::string> OneValueAt(const platform::reg::PropertyValuePlace& place) {
  using platform::reg::ValueReading;
  // Writes the registry in the order the description needs: first whatever leads the step to the
  // key, then the key's heading, then the value under test. The second member of the pair is the
  // text the property must then show.
  const std::string key = KeyOf(place);
  std::string registry;
  // An adapter key is reached only through the device map, so the map has to name it; without this
  // entry the step would end before it opened the key.
  if (key.starts_with(reg::kAdapterKeyStart))
    registry += "[" + std::string(reg::kVideoMapKey) + "]\n" + Quoted(reg::kVideoDevice) + "=" +
                Quoted(std::string(reg::kDevicePathStart) + key) + "\n";
  registry += "[" + key + "]\n";
  // The sound step looks for a key whose function reads as audio, so this marker must stand beside
  // the value, or the key would never be chosen.
  if (key.starts_with(reg::kEnumKey)) registry += Quoted(reg::kFunctionDesc) + "=" + Quoted(reg::kAudioFunction) + "\n";
  registry += Quoted(place.value) + "=";
  // Each kind of reading gets data that shows how it is read. Binary text stops at the zero, so
  // the last byte, 41, must not appear. Wide text takes two bytes for each character. The number
  // is little-endian: 00,00,37,00 is 0x00370000, which is 3604480. There is no default label, so a
  // compiler can warn when a new reading has no case here.
  switch (place.reading) {
    case ValueReading::kText: return {registry + "\"Marked 7\"\n", "Marked 7"};
    case ValueReading::kBinaryText: return {registry + "hex:4d,37,00,41\n", "M7"};
    case ValueReading::kWideText: return {registry + "hex:4d,00,37,00\n", "M7"};
    case ValueReading::kNumber: return {registry + "hex:00,00,37,00\n", "3604480"};
    case ValueReading::kFileName: break;
  }
  // Reached for a file name only. The empty text is a placeholder, since the test below checks the
  // opened key for such places and not the property.
  return {registry + "\"C:\\\\missing\"\n", ""};
}

// Each place the report of sources takes a property's origin from is the
// value the property's step reads: a registry holding that value alone
// fills that property. A value named as a file is read for the file's
// version, which a scripted registry alone does not give; its key is opened.
TEST_F(NtSnapshotTest, EachPropertyIsReadFromItsNamedPlace) {
  for (const platform::reg::PropertyValuePlace& place : platform::reg::kPropertyValuePlaces) {
    // Names the property in any failure of this round, as the loop's checks would otherwise look
    // alike.
    SCOPED_TRACE(std::string(place.property));
    // Each place gets a machine of its own, so a value described for one property cannot fill
    // another in a later round. It is declared before the component and so outlives it.
    platform::fake::FakeMachine one;
    one.system.platformId = VER_PLATFORM_WIN32_NT;
    const auto [registry, shown] = OneValueAt(place);
    one.registry.Describe(registry);
    // Building the component takes the snapshot, so the platform id and the registry must be set
    // before this line. The fixture's Component() would not do here, because it keeps one
    // component for the whole test.
    const sysinfo::TBriselSysInfo component(nullptr);
    // The count compares with place.key as written, not with KeyOf's result, so a place read as a
    // file name must have a key without a star. At least one open is asked for because other steps
    // may open the same key.
    if (place.reading == platform::reg::ValueReading::kFileName)
      EXPECT_GE(std::count(one.registry.openRequests.begin(), one.registry.openRequests.end(), place.key), 1);
    else
      EXPECT_EQ(velmar::testing::PropertyText(component, place.property), shown);
  }
}
