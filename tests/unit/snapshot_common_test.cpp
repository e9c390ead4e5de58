// The snapshot's steps that run on every platform, one group a step, on
// scripted machines.
#include <gtest/gtest.h>

#include <ostream>
#include <algorithm>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "tests/unit/pe_test_image.h"
#include "tests/unit/snapshot_fixture.h"

namespace {

using namespace platform;
using platform::engine::DeviceKind;
using velmar::testing::BuildPeImage;
using velmar::testing::Device;
using velmar::testing::CaseName;
using velmar::testing::ExpectedProperty;
using velmar::testing::ExpectProperties;
using velmar::testing::SetupAnswer;
using velmar::testing::SnapshotTest;

// --- Records: memory status and system information ---

using RecordsTest = SnapshotTest;

TEST_F(RecordsTest, MemoryStatusIsCopiedFieldByFieldAndBitForBit) {
  // The values follow the record's field order, beginning with its length. Sizes of 2 GiB and more
  // are chosen to show the signed reading: 0x80000000 becomes -2147483648 and 0xFFFFFFFF becomes
  // -1.
  machine.system.memory = {0, 57, 0x80000000u, 0xFFFFFFFFu, 300'000'000, 200'000'000, 0x7FFE0000u, 0x7F000000u};
  ExpectProperties(Component(), {{"memMemUsage", "57"},
                                 {"memTotalPhys", "-2147483648"},
                                 {"memFreePhys", "-1"},
                                 {"memTotalPageFile", "300000000"},
                                 {"memFreePageFile", "200000000"},
                                 {"memTotalVirtual", "2147352576"},
                                 {"memFreeVirtual", "2130706432"}});
  // The length is 32, eight fields of four bytes, although the script holds 0 for it.
  EXPECT_EQ(Component().MemoryStatus().dwLength, 32u);
  // The record keeps the unsigned value; only the published property reads it as signed.
  EXPECT_EQ(Component().MemoryStatus().dwTotalPhys, 0x80000000u);
}

TEST_F(RecordsTest, SystemInformationIsCopiedFieldByField) {
  // Distinct values for nearly all fields, so that two fields swapped in the copy would be
  // noticed. The upper address 0xFFFEFFFF is published as -65537, by the same signed reading as
  // the memory sizes.
  machine.system.systemInfo = {PROCESSOR_ARCHITECTURE_INTEL, 0, 4096, 0x10000, 0xFFFEFFFFu, 0x3, 2,
                               PROCESSOR_INTEL_PENTIUM, 65536, 6, 0x0801};
  ExpectProperties(Component(), {{"cpuArchitecture", "0"},
                                 {"memPageSize", "4096"},
                                 {"osMinApplicationAddress", "65536"},
                                 {"osMaxApplicationAddress", "-65537"},
                                 {"cpuActiveMask", "3"},
                                 {"cpuNumber", "2"},
                                 {"cpuType", "586"},
                                 {"memAllocationGranularity", "65536"},
                                 {"cpuLevel", "6"},
                                 {"cpuRevision", "2049"}});
  EXPECT_EQ(Component().SystemInfo().dwNumberOfProcessors, 2u);
}

// With the three calls failing, the records must be as they were prepared for the calls: zeros,
// with the size filled in where the structure has a size field. Nothing left over from
// uninitialised memory may appear in them.
TEST_F(RecordsTest, CallsThatFailLeaveZeroFilledSizedRecords) {
  machine.system.memoryFails = true;
  machine.system.systemInfoFails = true;
  machine.system.versionFails = true;
  const auto& c = Component();

  // The whole record is compared byte by byte, so a stray value in a field without a property
  // would be found as well.
  MEMORYSTATUS memory{};
  memory.dwLength = 32;
  EXPECT_EQ(std::memcmp(&c.MemoryStatus(), &memory, sizeof memory), 0);
  const SYSTEM_INFO info{};
  EXPECT_EQ(std::memcmp(&c.SystemInfo(), &info, sizeof info), 0);
  OSVERSIONINFOA version{};
  // The size is 5 fields of 4 bytes plus 128 characters of service-pack text, 148 in all.
  version.dwOSVersionInfoSize = 148;
  EXPECT_EQ(std::memcmp(&c.VersionInfo(), &version, sizeof version), 0);

  ExpectProperties(c, {{"memTotalPhys", "0"}, {"memMemUsage", "0"}, {"cpuType", "0"}, {"cpuRevision", "0"},
                       {"osMajorVersion", "0"}, {"osPlatformId", "0"}, {"osCSDVersion", ""}});
  // The exact list also shows that a failed call is not tried again by its own step.
  EXPECT_EQ(machine.system.calls, (std::vector<std::string>{"GlobalMemoryStatus", "GetSystemInfo", "GetVersionExA",
                                                            "GetVersionExA"}));  // the second: the printer list
}

// --- Version ---

struct VersionCase {
  const char* what;
  DWORD major, minor, build, platformId;
  std::string csd;
  // Only the properties that matter to the case are listed; the others are not compared.
  std::vector<ExpectedProperty> expected;
};
// googletest prints a parameter through this overload; without it a failure would show the bytes
// of the structure.
void PrintTo(const VersionCase& c, std::ostream* out) { *out << c.what; }

// WithParamInterface adds GetParam() to the snapshot fixture, so each case starts with a fresh
// machine and component.
class VersionTest : public SnapshotTest, public ::testing::WithParamInterface<VersionCase> {};

TEST_P(VersionTest, CopiesTheVersionRecord) {
  const VersionCase& c = GetParam();
  machine.system.majorVersion = c.major;
  machine.system.minorVersion = c.minor;
  machine.system.buildNumber = c.build;
  machine.system.platformId = c.platformId;
  machine.system.csdVersion = c.csd;
  ExpectProperties(Component(), c.expected);
  EXPECT_EQ(Component().VersionInfo().dwOSVersionInfoSize, 148u);
  // The record keeps the full build number even where the property has been cut to its low 16
  // bits.
  EXPECT_EQ(Component().VersionInfo().dwBuildNumber, c.build);
}

// Build 0x040003B6 is published as 0x03B6, which is 950, and 0xFFFFFFFF as 65535, so this property
// cannot turn negative while its neighbours can. The text of 130 characters fills the
// 128-character field without a closing zero, and reading must stop at the field's end. Blanks
// around a text are kept. Platform id 0x80000002 is published as -2147483646 and is not the same
// as 2.
INSTANTIATE_TEST_SUITE_P(
    Versions, VersionTest,
    ::testing::Values(
        VersionCase{"95: the build number is its low 16 bits", 4, 0, 0x040003B6, 1, " A ",
                    {{"osMajorVersion", "4"}, {"osMinorVersion", "0"}, {"osBuildNumber", "950"},
                     {"osPlatformId", "1"}, {"osCSDVersion", " A "}}},
        VersionCase{"NT with a service pack", 4, 0, 1381, 2, "Service Pack 6",
                    {{"osBuildNumber", "1381"}, {"osPlatformId", "2"}, {"osCSDVersion", "Service Pack 6"}}},
        VersionCase{"a service-pack text without a zero keeps all 128 characters", 5, 0, 2195, 2,
                    std::string(130, 'S'), {{"osCSDVersion", std::string(128, 'S')}}},
        VersionCase{"numbers of 2^31 and more read negative", 0x80000000u, 0xFFFFFFFFu, 0xFFFFFFFFu, 0x80000002u, "",
                    {{"osMajorVersion", "-2147483648"}, {"osMinorVersion", "-1"}, {"osBuildNumber", "65535"},
                     {"osPlatformId", "-2147483646"}}}),
    CaseName());

// --- User name ---

struct NameCase {
  const char* what;
  std::string name;
  bool fails;
  std::string expected;
};
void PrintTo(const NameCase& c, std::ostream* out) { *out << c.what; }

class UserNameTest : public SnapshotTest, public ::testing::WithParamInterface<NameCase> {};

// The default stands in for an empty name as well as for a failed call. The buffer has 30
// characters including the closing zero, so 29 is the longest name that fits, and a name of 30 is
// treated like a failure.
TEST_P(UserNameTest, NameOrDefault) {
  machine.accounts.userName = GetParam().name;
  machine.accounts.fails = GetParam().fails;
  EXPECT_EQ(Component().osUser(), GetParam().expected) << GetParam().what;
  // Exactly one call with this size: a name that is too long does not lead to a second call with a
  // larger buffer.
  EXPECT_EQ(machine.accounts.calls, std::vector<std::string>{"GetUserNameA(30)"});
}

// In the last case the name is usable but the call fails, which shows that the result of the call
// decides and not what the machine knows.
INSTANTIATE_TEST_SUITE_P(Names, UserNameTest,
                         ::testing::Values(NameCase{"a name", "Administrator", false, "Administrator"},
                                           NameCase{"empty", "", false, ".Default"},
                                           NameCase{"29 characters fit with the zero", std::string(29, 'u'), false,
                                                    std::string(29, 'u')},
                                           NameCase{"30 characters do not fit", std::string(30, 'u'), false,
                                                    ".Default"},
                                           NameCase{"the call fails", "tester", true, ".Default"}),
    CaseName());

// --- Computer name ---

constexpr const char* kComputerNameKey = "SYSTEM\\CurrentControlSet\\Control\\ComputerName\\ActiveComputerName";

struct ComputerNameCase {
  const char* what;
  const char* registry;
  std::string callName;  // what GetComputerNameA knows
  std::string expected;
  // Whether the name call is expected at all; an empty result alone does not tell a call that
  // failed from one that was not made.
  bool callMade;
};
void PrintTo(const ComputerNameCase& c, std::ostream* out) { *out << c.what; }

class ComputerNameTest : public SnapshotTest, public ::testing::WithParamInterface<ComputerNameCase> {};

// The registry value comes first. The name call is the substitute for a missing value, not for a
// missing key: without the key the name stays empty and no call is made.
TEST_P(ComputerNameTest, FromTheKeyOrTheNameCall) {
  const ComputerNameCase& c = GetParam();
  Registry(c.registry);
  machine.system.computerName = c.callName;
  EXPECT_EQ(Component().cmpName(), c.expected) << c.what;
  // Other steps log their calls in the same list, so this one is counted rather than the list
  // compared. The 30 is the buffer size, closing zero included.
  const bool called = std::count(machine.system.calls.begin(), machine.system.calls.end(), "GetComputerNameA(30)") == 1;
  EXPECT_EQ(called, c.callMade) << c.what;
  // Requests are counted, not successes, so the case with the key missing also gives 1.
  EXPECT_EQ(Opens(kComputerNameKey), 1);
}

// The value that is a number shows the difference between missing and unreadable: a missing value
// leads on to the name call, but a wrong type ends the step before it, and the name stays empty
// although "CALLNAME" was available. As with the user name, 29 characters fit and 30 do not; here
// a name that is too long gives an empty text and no default.
INSTANTIATE_TEST_SUITE_P(
    Keys, ComputerNameTest,
    ::testing::Values(
        ComputerNameCase{"the key's value", R"([SYSTEM\CurrentControlSet\Control\ComputerName\ActiveComputerName]
                           "ComputerName"="REGNAME")",
                         "CALLNAME", "REGNAME", false},
        ComputerNameCase{"key without the value: the name call answers",
                         R"([SYSTEM\CurrentControlSet\Control\ComputerName\ActiveComputerName])", "CALLNAME",
                         "CALLNAME", true},
        ComputerNameCase{"key missing: no name call", "", "CALLNAME", "", false},
        ComputerNameCase{"a name of 29 characters fits",
                         R"([SYSTEM\CurrentControlSet\Control\ComputerName\ActiveComputerName])",
                         std::string(29, 'N'), std::string(29, 'N'), true},
        ComputerNameCase{"a name of 30 characters does not fit: empty",
                         R"([SYSTEM\CurrentControlSet\Control\ComputerName\ActiveComputerName])",
                         std::string(30, 'N'), "", true},
        ComputerNameCase{"a value that is not text ends the step before the name call",
                         R"([SYSTEM\CurrentControlSet\Control\ComputerName\ActiveComputerName]
                           "ComputerName"=dword:00000001)",
                         "CALLNAME", "", false}),
    CaseName());

// Unlike the user name, the computer name has no default text for a failed call. The key is
// present but empty, as otherwise the call would not be reached.
TEST_F(SnapshotTest, AFailingComputerNameCallGivesEmptyText) {
  Registry(R"([SYSTEM\CurrentControlSet\Control\ComputerName\ActiveComputerName])");
  machine.system.computerNameFails = true;
  EXPECT_EQ(Component().cmpName(), "");
}

// --- Registry steps with text values: time zone, processor vendor ---

struct RegistryCase {
  const char* what;
  const char* registry;
  std::vector<ExpectedProperty> expected;
};
void PrintTo(const RegistryCase& c, std::ostream* out) { *out << c.what; }

class TextStepTest : public SnapshotTest, public ::testing::WithParamInterface<RegistryCase> {};

TEST_P(TextStepTest, ReadsClearsOrLeaves) {
  Registry(GetParam().registry);
  ExpectProperties(Component(), GetParam().expected);
}

// Where the key exists without its value, the result is an empty text. In the last case the \x00
// stands inside a raw string, so it is the registry text's own escape and puts a zero into the
// stored value; reading stops there and leaves the first five letters.
INSTANTIATE_TEST_SUITE_P(
    TimeZoneAndProcessor, TextStepTest,
    ::testing::Values(
        RegistryCase{"time zone", R"([SYSTEM\CurrentControlSet\Control\TimeZoneInformation]
                                     "StandardName"="W. Europe Standard Time")",
                     {{"osTimeZone", "W. Europe Standard Time"}}},
        RegistryCase{"time zone key without the value",
                     R"([SYSTEM\CurrentControlSet\Control\TimeZoneInformation])", {{"osTimeZone", ""}}},
        RegistryCase{"an expandable text reads as text", R"([SYSTEM\CurrentControlSet\Control\TimeZoneInformation]
                                                            "StandardName"=expand:"GMT")",
                     {{"osTimeZone", "GMT"}}},
        RegistryCase{"processor vendor and identifier", R"([HARDWARE\DESCRIPTION\System\CentralProcessor\0]
                       "VendorIdentifier"="GenuineIntel"
                       "Identifier"="x86 Family 6 Model 8 Stepping 3")",
                     {{"cpuVendor", "GenuineIntel"}, {"cpuVendorID", "x86 Family 6 Model 8 Stepping 3"}}},
        RegistryCase{"processor key names are matched without regard to case",
                     R"([HARDWARE\DESCRIPTION\SYSTEM\CENTRALPROCESSOR\0]
                       "VendorIdentifier"="AuthenticAMD")",
                     {{"cpuVendor", "AuthenticAMD"}, {"cpuVendorID", ""}}},
        RegistryCase{"a text ends at its first zero", R"([HARDWARE\DESCRIPTION\System\CentralProcessor\0]
                       "VendorIdentifier"="Cyrix\x00Instead")",
                     {{"cpuVendor", "Cyrix"}}}),
    CaseName());

// --- A value of the wrong type in each step whose reads are not guarded ---
//
// The step ends at that read and closes its key; what it stored before
// keeps its new value, the rest stays as it was; the next step runs.

constexpr const char* kAllCommonKeys = R"(
  [SYSTEM\CurrentControlSet\Control\ComputerName\ActiveComputerName]
  "ComputerName"="OFFICE-7"
  [SYSTEM\CurrentControlSet\Control\TimeZoneInformation]
  "StandardName"="Pacific Standard Time"
  [HARDWARE\DESCRIPTION\System\CentralProcessor\0]
  "VendorIdentifier"="GenuineIntel"
  "Identifier"="x86 Family 6"
  [SOFTWARE\Borland\Database Engine]
  "DLLPATH"="C:\\BDE"
  [SOFTWARE\ODBC\ODBCINST.INI\ODBC Core\FileList]
  "ODBC32.DLL"="C:\\WINDOWS\\SYSTEM\\ODBC32.DLL"
)";

class WrongTypeTest : public SnapshotTest, public ::testing::WithParamInterface<RegistryCase> {
 protected:
  WrongTypeTest() {
    machine.version.files["C:\\BDE\\IDAPI32.DLL"] = BuildPeImage({.fileVersionMS = 0x00050000}).bytes;
    machine.version.files["C:\\WINDOWS\\SYSTEM\\ODBC32.DLL"] =
        BuildPeImage({.fileVersionMS = 0x00030000, .fileVersionLS = 0x00000001}).bytes;
  }
};

TEST_P(WrongTypeTest, EndsItsStepOnly) {
  // The complete set goes in first and the case's text second. In the opposite order the good
  // value would replace the wrong one and the case would test nothing.
  Registry(kAllCommonKeys);
  Registry(GetParam().registry);  // replaces one value
  ExpectProperties(Component(), GetParam().expected);
  // A step that ends early must still close the key it had opened.
  EXPECT_EQ(machine.registry.OpenHandleCount(), 0u);
}

// The first case is the baseline that the others depart from by one value. The two processor cases
// show the order of reads: a bad vendor also leaves the identifier empty, as it is read second,
// while a bad identifier leaves the vendor in place. Each case with a wrong type also lists a
// property of another step, to show that the damage stays within one. The last case is no failure:
// with no data to read, the type does not matter.
INSTANTIATE_TEST_SUITE_P(
    UnguardedReads, WrongTypeTest,
    ::testing::Values(
        RegistryCase{"nothing wrong", "",
                     {{"cmpName", "OFFICE-7"}, {"osTimeZone", "Pacific Standard Time"}, {"cpuVendor", "GenuineIntel"},
                      {"cpuVendorID", "x86 Family 6"}, {"dbBDEVersion", "5.0.3.4"}, {"dbODBCVersion", "3.0.0.1"}}},
        RegistryCase{"computer name", R"([SYSTEM\CurrentControlSet\Control\ComputerName\ActiveComputerName]
                                         "ComputerName"=hex:41,42)",
                     {{"cmpName", ""}, {"osTimeZone", "Pacific Standard Time"}}},
        RegistryCase{"time zone", R"([SYSTEM\CurrentControlSet\Control\TimeZoneInformation]
                                     "StandardName"=multi:"a","b")",
                     {{"cmpName", "OFFICE-7"}, {"osTimeZone", ""}, {"cpuVendor", "GenuineIntel"}}},
        RegistryCase{"vendor: the identifier is not reached", R"([HARDWARE\DESCRIPTION\System\CentralProcessor\0]
                       "VendorIdentifier"=dword:00000001)",
                     {{"osTimeZone", "Pacific Standard Time"}, {"cpuVendor", ""}, {"cpuVendorID", ""},
                      {"dbBDEVersion", "5.0.3.4"}}},
        RegistryCase{"identifier: the vendor is kept", R"([HARDWARE\DESCRIPTION\System\CentralProcessor\0]
                       "Identifier"=dword:00000006)",
                     {{"cpuVendor", "GenuineIntel"}, {"cpuVendorID", ""}, {"dbBDEVersion", "5.0.3.4"}}},
        RegistryCase{"database engine folder", R"([SOFTWARE\Borland\Database Engine]
                                                  "DLLPATH"=dword:00000000)",
                     {{"cpuVendorID", "x86 Family 6"}, {"dbBDEVersion", ""}, {"dbODBCVersion", "3.0.0.1"}}},
        RegistryCase{"ODBC driver manager path", R"([SOFTWARE\ODBC\ODBCINST.INI\ODBC Core\FileList]
                                                    "ODBC32.DLL"=hex:43,3a)",
                     {{"dbBDEVersion", "5.0.3.4"}, {"dbODBCVersion", ""}, {"osRegOrg", ""}}},
        RegistryCase{"a text of size 0 reads as empty text whatever its type",
                     R"([SYSTEM\CurrentControlSet\Control\TimeZoneInformation]
                       "StandardName"=hex:)",
                     {{"osTimeZone", ""}, {"cpuVendor", "GenuineIntel"}}}),
    CaseName());

TEST_F(SnapshotTest, AWrongTypeLeavesWhatTheBranchStoresIntact) {
  Registry(kAllCommonKeys);
  // The processor step, which comes before the platform branch, is made to fail. The owner lies
  // under the NT key and no platform id is set here, so the fixture's machine must take the NT
  // steps for the name to arrive.
  Registry(R"([HARDWARE\DESCRIPTION\System\CentralProcessor\0]
              "VendorIdentifier"=dword:00000001
              [SOFTWARE\Microsoft\Windows NT\CurrentVersion]
              "RegisteredOwner"="Kim")");
  EXPECT_EQ(Component().osRegUser(), "Kim");
}

// --- Display ---

TEST_F(SnapshotTest, DisplayModeOfTheWholeScreenAndTheContextGivenBack) {
  machine.display.width = 800;
  machine.display.height = 600;
  machine.display.bitsPerPixel = 16;
  ExpectProperties(Component(), {{"vidHorzRes", "800"}, {"vidVertRes", "600"}, {"vidColorDepth", "16"}});
  // The indexes 8, 10 and 12 ask for width, height and bits per pixel, the order of the three
  // properties. The context is released after the last query, since the queries need it.
  EXPECT_EQ(machine.display.calls, (std::vector<std::string>{"GetDC", "GetDeviceCaps(8)", "GetDeviceCaps(10)",
                                                             "GetDeviceCaps(12)", "ReleaseDC"}));
  // A context that was not given back would stay in use after the snapshot, so the count must
  // return to zero.
  EXPECT_EQ(machine.display.contextsInUse, 0);
}

// Zeros, not values left from an earlier query, are what a machine without a screen reports.
TEST_F(SnapshotTest, WithoutAScreenTheModeIsZero) {
  machine.display.hasScreen = false;
  ExpectProperties(Component(), {{"vidHorzRes", "0"}, {"vidVertRes", "0"}, {"vidColorDepth", "0"}});
}

// --- Multimedia devices ---

class MultimediaTest : public SnapshotTest {
 protected:
  // A version has its major number in the high byte and its minor number in the low byte of the
  // lower 16 bits, both printed in decimal: 0x0A00 is 10.0 and 0x00FF is 0.255. There are two
  // wave-out devices so that a wrong choice of device would show.
  MultimediaTest() {
    machine.multimedia.devices[DeviceKind::kWaveOut] = {Device("Speaker", 0x0405), Device("Second", 0x0101)};
    machine.multimedia.devices[DeviceKind::kWaveIn] = {Device("Line In", 0x0A00)};
    machine.multimedia.devices[DeviceKind::kMidiOut] = {Device("MPU-401", 0x0100)};
    machine.multimedia.devices[DeviceKind::kMidiIn] = {Device("MIDI In", 0xFFFF0203)};
    machine.multimedia.devices[DeviceKind::kAux] = {Device("CD Audio", 0x00FF)};
    machine.multimedia.devices[DeviceKind::kMixer] = {Device(std::string(40, 'M'), 0xFF00)};
  }
};

TEST_F(MultimediaTest, FirstDeviceOfEachKindWithItsDriverVersion) {
  ExpectProperties(Component(), {{"sndWaveOut", "Speaker v4.5"},
                                 {"sndWaveIn", "Line In v10.0"},
                                 {"sndMIDIOut", "MPU-401 v1.0"},
                                 {"sndMIDIIn", "MIDI In v2.3"},  // only the low 16 bits carry the version
                                 {"sndAUX", "CD Audio v0.255"},
                                 // A name that fills all 32 characters has no zero: all 32 are kept.
                                 {"sndMixer", std::string(32, 'M') + " v255.0"}});
  // One query per kind, with index 0, so the second wave-out device is not asked about. The list
  // also fixes the order of the kinds.
  EXPECT_EQ(machine.multimedia.calls,
            (std::vector<std::string>{"waveOutGetDevCapsA(0)", "waveInGetDevCapsA(0)", "midiOutGetDevCapsA(0)",
                                      "midiInGetDevCapsA(0)", "auxGetDevCapsA(0)", "mixerGetDevCapsA(0)"}));
}

struct FailureCase {
  DeviceKind kind;
  const char* property;
};
void PrintTo(const FailureCase& c, std::ostream* out) { *out << c.property; }

class OneFailingDeviceTest : public MultimediaTest, public ::testing::WithParamInterface<FailureCase> {};

// The device is still present, but the query for its kind returns an error. The other five
// properties must remain filled, so one failing driver does not end the step for the rest.
TEST_P(OneFailingDeviceTest, ClearsOnlyItsOwnProperty) {
  machine.multimedia.failures[GetParam().kind] = MMSYSERR_NODRIVER;
  // Complete on purpose: a kind missing from this list would not be checked against the failure of
  // another.
  const std::vector<std::string> all = {"sndWaveOut", "sndWaveIn", "sndMIDIOut", "sndMIDIIn", "sndAUX", "sndMixer"};
  for (const std::string& property : all) {
    if (property == GetParam().property)
      EXPECT_EQ(Text(property), "") << property;
    else
      EXPECT_NE(Text(property), "") << property;
  }
}

// No name generator is passed, so googletest numbers these cases; the property printed by PrintTo
// identifies them in a failure.
INSTANTIATE_TEST_SUITE_P(Kinds, OneFailingDeviceTest,
                         ::testing::Values(FailureCase{DeviceKind::kWaveOut, "sndWaveOut"},
                                           FailureCase{DeviceKind::kWaveIn, "sndWaveIn"},
                                           FailureCase{DeviceKind::kMidiOut, "sndMIDIOut"},
                                           FailureCase{DeviceKind::kMidiIn, "sndMIDIIn"},
                                           FailureCase{DeviceKind::kAux, "sndAUX"},
                                           FailureCase{DeviceKind::kMixer, "sndMixer"}));

// Having no device gives the same empty text as a failed query, without a version or a " v" left
// behind.
TEST_F(SnapshotTest, NoDevicesAtAllLeaveSixEmptyTexts) {
  ExpectProperties(Component(), {{"sndWaveOut", ""}, {"sndWaveIn", ""}, {"sndMIDIOut", ""}, {"sndMIDIIn", ""},
                                 {"sndAUX", ""}, {"sndMixer", ""}});
}

// --- Printer ---

struct PrinterCase {
  const char* what;
  DWORD platformId;
  std::vector<PRINTER_INFO> printers;
  // Without a value there is no default printer, which differs from a default whose name is not in
  // the list, though both lead to the first entry.
  std::optional<DEFAULT_PRINTER> defaultPrinter;
  std::string expected;
};
void PrintTo(const PrinterCase& c, std::ostream* out) { *out << c.what; }

class PrinterTest : public SnapshotTest, public ::testing::WithParamInterface<PrinterCase> {};

// The platform id decides the form of an entry: 2 gives the name alone, 1 gives the name, " on "
// and the port. The default is searched for in that list, so its port matters on 95/98 only.
TEST_P(PrinterTest, CurrentPrinterOrTheFirstEntry) {
  const PrinterCase& c = GetParam();
  machine.system.platformId = c.platformId;
  machine.spooler.printers = c.printers;
  machine.spooler.defaultPrinter = c.defaultPrinter;
  EXPECT_EQ(Component().prnName(), c.expected) << c.what;
}

// The second printer has two ports separated by a comma, and on 95/98 it can be chosen by either
// of them.
const std::vector<PRINTER_INFO> kTwoPrinters = {{"HP LaserJet 4", "LPT1:"}, {"Epson LQ", "LPT2:,FILE:"}};

// The first case has a default but no list: a default is used to pick an entry and is not reported
// on its own. In the 95/98 case the default's port is FILE:, the second of the two, so the
// expected text ends in that port and not in LPT2:.
INSTANTIATE_TEST_SUITE_P(
    Lists, PrinterTest,
    ::testing::Values(
        PrinterCase{"no printers", 2, {}, DEFAULT_PRINTER{"HP LaserJet 4", ""}, ""},
        PrinterCase{"NT: the default", 2, kTwoPrinters, DEFAULT_PRINTER{"Epson LQ", ""}, "Epson LQ"},
        PrinterCase{"NT: no default, the first entry", 2, kTwoPrinters, std::nullopt, "HP LaserJet 4"},
        PrinterCase{"NT: a default not in the list, the first entry", 2, kTwoPrinters,
                    DEFAULT_PRINTER{"Gone", ""}, "HP LaserJet 4"},
        PrinterCase{"95/98: the default on its second port", 1, kTwoPrinters, DEFAULT_PRINTER{"Epson LQ", "FILE:"},
                    "Epson LQ on FILE:"},
        PrinterCase{"95/98: no default, the first entry", 1, kTwoPrinters, std::nullopt, "HP LaserJet 4 on LPT1:"}),
    CaseName());

// --- DirectX through the setup library ---

struct SetupCase {
  SetupAnswer answer;
  std::string expected;
};
// These cases have no description of their own, so the three numbers of the answer identify them.
void PrintTo(const SetupCase& c, std::ostream* out) {
  *out << "result " << c.answer.result << ", version " << c.answer.version << ", revision " << c.answer.revision;
}

class SetupVersionTest : public SnapshotTest, public ::testing::WithParamInterface<SetupCase> {};

// The registry is left without a DirectX key, so an empty result means that the library's answer
// was rejected and not that another source supplied an empty text.
TEST_P(SetupVersionTest, VersionDotRevisionOrEmpty) {
  LoadSetupLibrary(GetParam().answer);
  machine.system.platformId = VER_PLATFORM_WIN32_WINDOWS;  // no DirectX key: the registry adds nothing
  EXPECT_EQ(Component().drxVersion(), GetParam().expected);
}

// Results 1 and 5 are taken as answers; 0 and -1 are not, and then the version and revision that
// came with them are ignored. Both numbers are printed as signed, so 0xFFFFFFFF appears as -1.
INSTANTIATE_TEST_SUITE_P(Answers, SetupVersionTest,
                         ::testing::Values(SetupCase{{1, 4, 7}, "4.7"}, SetupCase{{5, 6, 1}, "6.1"},
                                           SetupCase{{1, 0xFFFFFFFFu, 0x80000000u}, "-1.-2147483648"},
                                           SetupCase{{0, 4, 7}, ""}, SetupCase{{-1, 4, 7}, ""}));

TEST_F(SnapshotTest, WithoutTheSetupLibraryDirectXIsEmpty) {
  EXPECT_EQ(Component().drxVersion(), "");
  // A library that could not be found must leave no module behind in the list of loaded ones.
  EXPECT_TRUE(machine.modules.loaded.empty());
}

// --- Database engine and ODBC versions ---

struct DatabaseCase {
  const char* what;
  const char* registry;
  // Paths expected to be opened, in order; the test compares the first of them.
  std::vector<std::string> filesAsked;
  std::vector<ExpectedProperty> expected;
};
void PrintTo(const DatabaseCase& c, std::ostream* out) { *out << c.what; }

class DatabaseVersionTest : public SnapshotTest, public ::testing::WithParamInterface<DatabaseCase> {
 protected:
  // The lower halves are set here too, so that all four numbers are known. For the driver manager
  // 0x0033 is 51 and 0x1A81 is 6785, which makes 3.51.6785.0.
  DatabaseVersionTest() {
    machine.version.files["C:\\BDE\\IDAPI32.DLL"] =
        BuildPeImage({.fileVersionMS = 0x00050001, .fileVersionLS = 0x00000000}).bytes;
    machine.version.files["C:\\WINDOWS\\SYSTEM\\ODBC32.DLL"] =
        BuildPeImage({.fileVersionMS = 0x00030033, .fileVersionLS = 0x1A810000}).bytes;
  }
};

TEST_P(DatabaseVersionTest, VersionOfTheFileTheKeyNames) {
  Registry(GetParam().registry);
  ExpectProperties(Component(), GetParam().expected);
  // Both sides become a list of at most one path, so that a case in which no file is opened
  // compares two empty lists and front() is not called on an empty one.
  EXPECT_EQ(machine.version.openedFiles.empty() ? std::vector<std::string>{} : std::vector<std::string>{
                machine.version.openedFiles.front()},
            GetParam().filesAsked.empty() ? std::vector<std::string>{}
                                          : std::vector<std::string>{GetParam().filesAsked.front()});
}

// The engine's key names a folder, to which a backslash and the file name are added; the driver
// manager's key names the file itself. A folder that already ends in a backslash therefore yields
// two in a row, the fake machine has no file under that exact path, and the version stays empty. A
// missing value leads to no file access, while a missing file is asked for and gives an empty
// text.
INSTANTIATE_TEST_SUITE_P(
    Keys, DatabaseVersionTest,
    ::testing::Values(
        DatabaseCase{"engine folder and driver manager", R"([SOFTWARE\Borland\Database Engine]
                       "DLLPATH"="C:\\BDE"
                       [SOFTWARE\ODBC\ODBCINST.INI\ODBC Core\FileList]
                       "ODBC32.DLL"="C:\\WINDOWS\\SYSTEM\\ODBC32.DLL")",
                     {"C:\\BDE\\IDAPI32.DLL"},
                     {{"dbBDEVersion", "5.1.0.0"}, {"dbODBCVersion", "3.51.6785.0"}}},
        DatabaseCase{"a folder ending in a backslash gets a second one", R"([SOFTWARE\Borland\Database Engine]
                       "DLLPATH"="C:\\BDE\\")",
                     {"C:\\BDE\\\\IDAPI32.DLL"}, {{"dbBDEVersion", ""}}},
        DatabaseCase{"values missing", R"([SOFTWARE\Borland\Database Engine]
                       [SOFTWARE\ODBC\ODBCINST.INI\ODBC Core\FileList])",
                     {}, {{"dbBDEVersion", ""}, {"dbODBCVersion", ""}}},
        DatabaseCase{"files missing", R"([SOFTWARE\Borland\Database Engine]
                       "DLLPATH"="D:\\NOWHERE"
                       [SOFTWARE\ODBC\ODBCINST.INI\ODBC Core\FileList]
                       "ODBC32.DLL"="D:\\NOWHERE\\ODBC32.DLL")",
                     {"D:\\NOWHERE\\IDAPI32.DLL"}, {{"dbBDEVersion", ""}, {"dbODBCVersion", ""}}},
        DatabaseCase{"keys missing", "", {}, {{"dbBDEVersion", ""}, {"dbODBCVersion", ""}}}),
    CaseName());

// --- The platform branch and the end ---

struct BranchCase {
  DWORD platformId;
  bool nt;
};
// Names the case by its id, as there is no description to print.
void PrintTo(const BranchCase& c, std::ostream* out) { *out << "platform id " << c.platformId; }

class BranchTest : public SnapshotTest, public ::testing::WithParamInterface<BranchCase> {};

TEST_P(BranchTest, OnlyTwoRunsTheNtFamilySteps) {
  machine.system.platformId = GetParam().platformId;
  // Called for its effect: building the component takes the snapshot, and the counts below are of
  // the requests it made. The registry is empty, which does not matter, as requests for missing
  // keys count too.
  Component();
  const long nt = Opens("SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion") + Opens("HARDWARE\\DESCRIPTION\\System") +
                  Opens("HARDWARE\\DEVICEMAP\\VIDEO") + Opens("SYSTEM\\CurrentControlSet\\Enum") +
                  Opens("SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\NetworkCards\\1");
  // Six keys, one request for each, where the NT family makes eight requests for its five: four
  // for the BIOS key and one for each of the others.
  const long win9x = Opens("SOFTWARE\\Microsoft\\Windows\\CurrentVersion") +
                     Opens("System\\CurrentControlSet\\Services\\Class\\MEDIA\\0000") +
                     Opens("System\\CurrentControlSet\\Services\\Class\\Display\\0000") +
                     Opens("System\\CurrentControlSet\\Services\\Class\\Display\\0000\\INFO") +
                     Opens("Enum\\Monitor\\Default_Monitor\\0001") +
                     Opens("System\\CurrentControlSet\\Services\\Class\\Net\\0001");
  // The NT family asks for the BIOS key four times; the DirectX key both ask for.
  EXPECT_EQ(nt, GetParam().nt ? 8 : 0);
  // Together with the NT count this shows that the two families exclude each other and that no
  // platform id runs neither.
  EXPECT_EQ(win9x, GetParam().nt ? 0 : 6);
  EXPECT_EQ(Opens("SOFTWARE\\Microsoft\\DirectX"), 1);
  // The 95/98 steps take their BIOS texts from the ROM; the NT steps must not touch it.
  EXPECT_EQ(machine.firmware.readCount > 0, !GetParam().nt);
}

// Besides the two real families there are an id below and one above: both 0 and 3 run the 95/98
// steps, so the test is for equality with 2 and not for a range.
INSTANTIATE_TEST_SUITE_P(PlatformIds, BranchTest,
                         ::testing::Values(BranchCase{0, false}, BranchCase{1, false}, BranchCase{2, true},
                                           BranchCase{3, false}));

TEST_F(SnapshotTest, TheAccessorIsReleasedWithNoKeyLeftOpen) {
  Registry(kAllCommonKeys);
  // The accessor is needed only while the snapshot is taken, so afterwards the component holds
  // none and later reads of its properties do not go to the registry through it.
  EXPECT_EQ(Component().Registry(), nullptr);
  EXPECT_EQ(machine.registry.OpenHandleCount(), 0u);
  // Every common key was asked for once, in the order of the steps.
  const std::vector<std::string> common = {
      "SYSTEM\\CurrentControlSet\\Control\\ComputerName\\ActiveComputerName",
      "SYSTEM\\CurrentControlSet\\Control\\TimeZoneInformation",
      "hardware\\DESCRIPTION\\System\\CentralProcessor\\0", "SOFTWARE\\Borland\\Database Engine",
      "SOFTWARE\\ODBC\\ODBCINST.INI\\ODBC Core\\FileList"};
  // Stops the test before the next line would step past the end of a list that is too short.
  ASSERT_GE(machine.registry.openRequests.size(), common.size());
  // Only the beginning is compared, because the requests of the platform branch follow. Requests
  // are recorded as they were spelt, so the lower-case "hardware" has to match exactly, even
  // though the registry itself ignores case.
  EXPECT_EQ(std::vector<std::string>(machine.registry.openRequests.begin(),
                                     machine.registry.openRequests.begin() + static_cast<long>(common.size())),
            common);
}

}  // namespace
