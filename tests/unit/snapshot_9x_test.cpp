// The 95/98 family's steps of the snapshot on scripted machines.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/unit/snapshot_fixture.h"

namespace {

using namespace platform;
using velmar::testing::CaseName;
using velmar::testing::ExpectProperties;
using velmar::testing::FamilySnapshotTest;
using velmar::testing::FamilyStepTest;
using velmar::testing::StepCase;

using Win9xSnapshotTest = FamilySnapshotTest<VER_PLATFORM_WIN32_WINDOWS>;
using Win9xCase = StepCase;

// The parameterised suite of this family. The three groups instantiated below add their cases to
// it, while tests that need more than a registry text and a list of expected properties use
// Win9xSnapshotTest.
class Win9xStepTest : public FamilyStepTest<VER_PLATFORM_WIN32_WINDOWS> {};

// One body serves all the groups: a case carries its own registry text and the property values
// expected from it, so a new registry situation needs a new case and no new test.
TEST_P(Win9xStepTest, FillsItsProperties) { RunCase(); }

// --- 1. Registration and version; 2. sound adapter ---

INSTANTIATE_TEST_SUITE_P(
    RegistrationAndSound, Win9xStepTest,
    ::testing::Values(
        Win9xCase{"all four", R"([SOFTWARE\Microsoft\Windows\CurrentVersion]
                    "RegisteredOrganization"="Velmar Ltd"
                    "RegisteredOwner"="Kim Park"
                    "Version"="Windows 98"
                    "ProductID"="12345-OEM-0012345-12345")",
                  {{"osRegOrg", "Velmar Ltd"}, {"osRegUser", "Kim Park"}, {"osVersionName", "Windows 98"},
                   {"osSerial", "12345-OEM-0012345-12345"}}},
        Win9xCase{"missing values are cleared", R"([SOFTWARE\Microsoft\Windows\CurrentVersion]
                    "Version"="Windows 95")",
                  {{"osRegOrg", ""}, {"osRegUser", ""}, {"osVersionName", "Windows 95"}, {"osSerial", ""}}},
        Win9xCase{"the NT key is not read", R"([SOFTWARE\Microsoft\Windows NT\CurrentVersion]
                    "RegisteredOwner"="Kim Park"
                    "CurrentType"="Uniprocessor Free")",
                  {{"osRegUser", ""}, {"osVersionName", ""}}},
        Win9xCase{"an owner that is not text ends the step", R"([SOFTWARE\Microsoft\Windows\CurrentVersion]
                    "RegisteredOrganization"="Velmar Ltd"
                    "RegisteredOwner"=hex:4b,69,6d
                    "Version"="Windows 98"
                    [System\CurrentControlSet\Services\Class\MEDIA\0000]
                    "DriverDesc"="Sound Blaster 16")",
                  {{"osRegOrg", "Velmar Ltd"}, {"osRegUser", ""}, {"osVersionName", ""},
                   {"sndAdapter", "Sound Blaster 16"}}},
        Win9xCase{"sound adapter", R"([System\CurrentControlSet\Services\Class\MEDIA\0000]
                    "DriverDesc"="ESS AudioDrive")",
                  {{"sndAdapter", "ESS AudioDrive"}}},
        Win9xCase{"sound adapter without a description", R"([System\CurrentControlSet\Services\Class\MEDIA\0000])",
                  {{"sndAdapter", ""}}}),
    CaseName());

// --- 3. BIOS ---

TEST_F(Win9xSnapshotTest, BiosTextsFromTheRomAndNoVideoBios) {
  // The lengths given count the closing zero, 23 + 1 = 24 here. Without a length the string would
  // be built up to the zero and lose it, and the text in the ROM would have no end mark of its
  // own.
  machine.firmware.Write(0xFE061, std::string("IBM COMPATIBLE 486 BIOS\0", 24));
  machine.firmware.Write(0xFFFF5, std::string("07/15/95\0", 9));
  machine.firmware.Write(0xFE091, std::string("COPYRIGHT AWARD SOFTWARE INC.\0", 30));
  machine.firmware.Write(0xFEC71, std::string("ASUS P/I-P55T2P4\0", 17));
  // Values under the key that the NT family reads for its BIOS texts. They differ from the ROM's,
  // so a result taken from here would show up in the comparison.
  Registry(R"([HARDWARE\DESCRIPTION\System]
              "Identifier"="AT/AT COMPATIBLE"
              "VideoBiosVersion"=hex:56,47,41,00
              "VideoBiosDate"="01/01/98")");
  ExpectProperties(Component(), {{"biosName", "IBM COMPATIBLE 486 BIOS"},
                                 {"biosDate", "07/15/95"},
                                 {"biosCopyright", "COPYRIGHT AWARD SOFTWARE INC."},
                                 {"biosExtendedInfo", "ASUS P/I-P55T2P4"},
                                 {"biosVideoVersion", ""},
                                 {"biosVideoDate", ""}});
  // The two empty video texts alone could also come from a failed read; this shows that the key
  // was not even asked for.
  EXPECT_EQ(Opens("HARDWARE\\DESCRIPTION\\System"), 0);
}

// Nothing is written to the firmware, so the four reads find no text. The video adapter belongs to
// a later step and is expected to be filled, which proves that the branch did not stop at the
// BIOS.
TEST_F(Win9xSnapshotTest, AnUnreadableRomGivesEmptyTextsAndTheBranchGoesOn) {
  Registry(R"([System\CurrentControlSet\Services\Class\Display\0000]
              "DriverDesc"="S3 Trio32/64")");
  ExpectProperties(Component(), {{"biosName", ""}, {"biosDate", ""}, {"biosCopyright", ""}, {"biosExtendedInfo", ""},
                                 {"vidAdapter", "S3 Trio32/64"}});
}

// --- 4. Video adapter ---

const std::string kDriverKey = "[System\\CurrentControlSet\\Services\\Class\\Display\\0000]\n";
// A subkey of the driver key, read in a step of its own. Both constants end with a line end, so a
// value can be appended directly; where driver values come first, the cases add a line end before
// this header.
const std::string kInfoKey = "[System\\CurrentControlSet\\Services\\Class\\Display\\0000\\INFO]\n";

// The info step reads the DAC type, chip type, revision and memory in that order, and a value of
// the wrong type ends it there. With a numeric ChipType the DAC text is kept, but chip and memory
// stay at their defaults, while the monitor step still runs. The chip type is stored before the
// revision is read, so a bad revision leaves "S3 Trio64"; a good one appends " Rev 01". Memory is
// a signed 32-bit number: 0x00200000 is 2097152, and 0x80000000 turns into -2147483648.
INSTANTIATE_TEST_SUITE_P(
    VideoAdapter, Win9xStepTest,
    ::testing::Values(
        Win9xCase{"driver and its info", kDriverKey + R"("DriverDesc"="S3 Trio32/64")" + "\n" + kInfoKey +
                                             R"("DACType"="8 bit"
                    "ChipType"="S3 Trio64"
                    "Revision"="01"
                    "VideoMemory"=dword:00200000)",
                  {{"vidAdapter", "S3 Trio32/64"}, {"vidDAC", "8 bit"}, {"vidChip", "S3 Trio64 Rev 01"},
                   {"vidMemory", "2097152"}}},
        Win9xCase{"no revision: the chip type alone", kInfoKey + R"("ChipType"="S3 Trio64")",
                  {{"vidChip", "S3 Trio64"}, {"vidDAC", ""}}},
        Win9xCase{"a chip type missing with a revision present begins with a blank", kInfoKey + R"("Revision"="02")",
                  {{"vidChip", " Rev 02"}}},
        Win9xCase{"video memory missing: 0", kInfoKey + R"("ChipType"="ATI Rage")", {{"vidMemory", "0"}}},
        Win9xCase{"video memory of 2 GiB reads negative", kInfoKey + R"("VideoMemory"=dword:80000000)",
                  {{"vidMemory", "-2147483648"}}},
        Win9xCase{"the info key missing leaves its four", kDriverKey + R"("DriverDesc"="S3 Trio32/64")",
                  {{"vidAdapter", "S3 Trio32/64"}, {"vidDAC", ""}, {"vidChip", ""}, {"vidMemory", "0"}}},
        // Two registry steps: a failure in the first does not stop the second.
        Win9xCase{"a driver description that is not text", kDriverKey + R"("DriverDesc"=dword:00000001)" + "\n" +
                                                                kInfoKey + R"("ChipType"="S3 Trio64")",
                  {{"vidAdapter", ""}, {"vidChip", "S3 Trio64"}}},
        Win9xCase{"a chip type that is not text: no revision, no memory", kInfoKey + R"("DACType"="8 bit"
                    "ChipType"=dword:00000001
                    "Revision"="01"
                    "VideoMemory"=dword:00200000
                    [Enum\Monitor\Default_Monitor\0001]
                    "DeviceDesc"="Plug and Play Monitor")",
                  {{"vidDAC", "8 bit"}, {"vidChip", ""}, {"vidMemory", "0"}, {"monName", "Plug and Play Monitor"}}},
        Win9xCase{"a revision that is not text leaves the chip type", kInfoKey + R"("ChipType"="S3 Trio64"
                    "Revision"=hex:30,31
                    "VideoMemory"=dword:00200000)",
                  {{"vidChip", "S3 Trio64"}, {"vidMemory", "0"}}},
        Win9xCase{"video memory stored as binary is left", kInfoKey + R"("ChipType"="S3 Trio64"
                    "VideoMemory"=hex:00,00,20,00)",
                  {{"vidChip", "S3 Trio64"}, {"vidMemory", "0"}}}),
    CaseName());

// --- 5. Monitor; 6. network adapter; 7. DirectX ---

const std::string kDirectXKey = "[SOFTWARE\\Microsoft\\DirectX]\n";

// A key without its value gives the same empty text as a missing key. For DirectX this family
// takes the text under "Version" and nothing else: a binary installed version is passed over, and
// a number under "Version" is not converted to text.
INSTANTIATE_TEST_SUITE_P(
    MonitorNetworkDirectX, Win9xStepTest,
    ::testing::Values(
        Win9xCase{"monitor and network adapter", R"([Enum\Monitor\Default_Monitor\0001]
                    "DeviceDesc"="Plug and Play Monitor"
                    [System\CurrentControlSet\Services\Class\Net\0001]
                    "DriverDesc"="Dial-Up Adapter")",
                  {{"monName", "Plug and Play Monitor"}, {"netAdapter", "Dial-Up Adapter"}}},
        Win9xCase{"keys without their values", R"([Enum\Monitor\Default_Monitor\0001]
                    [System\CurrentControlSet\Services\Class\Net\0001])",
                  {{"monName", ""}, {"netAdapter", ""}}},
        Win9xCase{"DirectX version text", kDirectXKey + R"("Version"="4.06.02.0436"
                    "InstalledVersion"=hex:06,00,00,00)",
                  {{"drxVersion", "4.06.02.0436"}}},
        // The installed version is the NT family's value only.
        Win9xCase{"only an installed version", kDirectXKey + R"("InstalledVersion"=hex:06,00,00,00)",
                  {{"drxVersion", ""}}},
        Win9xCase{"a DirectX version that is not text", kDirectXKey + R"("Version"=dword:00000006)",
                  {{"drxVersion", ""}}}),
    CaseName());

TEST_F(Win9xSnapshotTest, ASetupLibraryAnswerKeepsTheDirectXKeyClosed) {
  // The registry holds a different version from the library's, so the result tells which source
  // was used.
  Registry(kDirectXKey + R"("Version"="4.06.02.0436")");
  // Result 1, version 4, revision 7. It must be loaded before Component() is called, as the
  // snapshot consults it then.
  LoadSetupLibrary({1, 4, 7});
  EXPECT_EQ(Component().drxVersion(), "4.7");
  // The library's answer makes the registry step unnecessary, so the key is not opened, rather
  // than opened and ignored.
  EXPECT_EQ(Opens("SOFTWARE\\Microsoft\\DirectX"), 0);
}

// A failed version call leaves the platform id at 0. The branch asks whether the id is 2, so 0
// falls to the 95/98 steps, whatever platform the machine was scripted with.
TEST_F(Win9xSnapshotTest, AFailedVersionCallRunsTheseSteps) {
  machine.system.versionFails = true;
  Registry(R"([Enum\Monitor\Default_Monitor\0001]
              "DeviceDesc"="Plug and Play Monitor")");
  // The zero confirms that the family's id did not get through; the monitor text then shows which
  // steps ran.
  EXPECT_EQ(Component().osPlatformId(), 0);
  EXPECT_EQ(Component().monName(), "Plug and Play Monitor");
}

}  // namespace
