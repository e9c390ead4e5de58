// Two whole machines, each checked property by property against one table:
// a late-90s 95/98 desktop and an NT workstation.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

#include "tests/unit/pe_test_image.h"
#include "tests/unit/snapshot_fixture.h"

namespace {

using namespace platform;
using platform::engine::DeviceKind;
using velmar::testing::BuildPeImage;
using velmar::testing::Device;
using velmar::testing::PropertyText;
using velmar::testing::SnapshotTest;

// Read afresh on every read, so not part of the snapshot.
const std::set<std::string, std::less<>> kMeasured = {"cpuSpeed", "cmpIPAddress"};

// The constructor sets up what both machines share, a test body writes the rest, and
// ExpectEveryProperty then reads the component. Both tests make that call after the machine is
// complete, so a fact added later in a test body would miss the comparison.
class WholeMachineTest : public SnapshotTest {
 protected:
  // Common to both: the clock, a floppy drive without a disk and a hard
  // disk, the files of the database engine and of the ODBC driver manager.
  WholeMachineTest() {
    // These two formats shape the expected boot time, "14.06.1999 08:28:59": day first with dots,
    // then a 24-hour clock with leading zeros.
    machine.regional.settings[LOCALE_SSHORTDATE] = "dd.MM.yyyy";
    machine.regional.settings[LOCALE_STIMEFORMAT] = "HH:mm:ss";
    // The third member is the day of the week, not the day: this is Monday, 14 June 1999,
    // 09:30:00. Taking off the uptime of 1:01:01 gives the expected last boot at 08:28:59.
    machine.clock.now = {1999, 6, 1, 14, 9, 30, 0, 0};
    machine.processor.stampsPerSecond = 300'000'000.0L;
    // Stamps divided by stamps per second give the uptime: 3661 s, shown as "1 Hour, 1 Minute, 1
    // Second.". The ull suffixes matter, because the product of about 1.1 million million does not
    // fit 32 bits.
    machine.processor.stampAtStart = 3'661ull * 300'000'000ull;  // up 1 h 1 min 1 s
    machine.kernel.nowNanoseconds = 0;

    // A drive without a disk still counts as a drive. Both tables expect "AC" and a count of 2,
    // while the selected drive is C.
    fake::FakeDrive floppy;
    floppy.type = DRIVE_REMOVABLE;
    floppy.mediaPresent = false;
    machine.drives.drives['A'] = floppy;
    fake::FakeDrive disk;
    // DRIVE_FIXED is 3, the value both tables expect for dskMediaType.
    disk.type = DRIVE_FIXED;
    // A cluster holds 8 * 512 = 4096 bytes, so the disk has 4096000000 bytes, of which 250000 *
    // 4096 = 1024000000 are free. The total is above the largest signed 32-bit number, so a size
    // computed in a signed 32-bit integer would fail the comparison.
    disk.sectorsPerCluster = 8;
    disk.bytesPerSector = 512;
    disk.totalClusters = 1'000'000;
    disk.freeClusters = 250'000;
    disk.fileSystemName = "FAT32";
    disk.volumeName = "SYSTEM";
    // Shown in decimal, as 439041101.
    disk.serialNumber = 0x1A2B3C4D;
    machine.drives.drives['C'] = disk;
  }

  // Every published property but the measured ones has its row, and every row its property.
  void ExpectEveryProperty(const std::map<std::string, std::string, std::less<>>& expected) {
    const auto& component = Component();
    // The published names met in the loop, kept for the check in the other direction once the loop
    // is done.
    std::set<std::string, std::less<>> seen;
    for (const sysinfo::PublishedProperty& property : sysinfo::PublishedProperties()) {
      if (kMeasured.count(property.name) != 0) continue;
      seen.emplace(property.name);
      const auto row = expected.find(property.name);
      if (row == expected.end()) {
        // A missing row is recorded without ending the test, so one run names each property that
        // lacks one. The message carries the text read, which can be checked and copied into the
        // table.
        ADD_FAILURE() << "no expected value for " << property.name << " (reads \""
                      << PropertyText(component, property.name) << "\")";
        continue;
      }
      EXPECT_EQ(PropertyText(component, property.name), row->second) << property.name;
    }
    // Catches rows that are misspelt or whose property has gone. Measured properties never enter
    // the set, so a row for cpuSpeed would be reported here too.
    for (const auto& [name, value] : expected) EXPECT_EQ(seen.count(name), 1u) << name << " is not a property";
    // Checked after the reads, so a registry key left open by any step of the snapshot or by a
    // property read shows up here.
    EXPECT_EQ(machine.registry.OpenHandleCount(), 0u);
    // The same for screen device contexts: each one taken must have been given back by now.
    EXPECT_EQ(machine.display.contextsInUse, 0);
  }
};

TEST_F(WholeMachineTest, LateNinetiesDesktopOfThe95Family) {
  // In the order of MEMORYSTATUS: length, load in percent, then total and free for physical
  // memory, page file and virtual memory. The load of 68 is the memMemUsage row, and 67108864 is
  // 64 MB of physical memory.
  machine.system.memory = {0, 68, 67'108'864, 4'194'304, 134'217'728, 100'663'296, 2'143'289'344, 2'101'346'304};
  // The addresses and the revision are expected in decimal: 0x00400000 is 4194304, 0x7FFFFFFF is
  // 2147483647 and revision 0x0502 is 1282. PROCESSOR_INTEL_PENTIUM is 586.
  machine.system.systemInfo = {PROCESSOR_ARCHITECTURE_INTEL, 0, 4096, 0x00400000, 0x7FFFFFFF, 1, 1,
                               PROCESSOR_INTEL_PENTIUM, 65536, 6, 0x0502};
  machine.system.majorVersion = 4;
  machine.system.minorVersion = 10;
  // On this family the high word repeats the version, 4 and 10, and the low word is the build:
  // 0x07CE is 1998. The expected row holds the low word alone.
  machine.system.buildNumber = 0x040A07CE;
  // The platform id is 1 here. It decides which registry keys are read, how printers are listed
  // and whether BIOS facts come from firmware memory.
  machine.system.platformId = VER_PLATFORM_WIN32_WINDOWS;
  machine.system.csdVersion = " A ";
  // An empty name makes osUser read ".Default".
  machine.accounts.userName = "";  // nobody logged on
  machine.display.width = 800;
  machine.display.height = 600;
  machine.display.bitsPerPixel = 16;
  // The driver version is shown as high byte, dot, low byte, so 0x0400 becomes "v4.0".
  machine.multimedia.devices[DeviceKind::kWaveOut] = {Device("SB16 Wave Out", 0x0400)};
  machine.multimedia.devices[DeviceKind::kWaveIn] = {Device("SB16 Wave In", 0x0400)};
  machine.multimedia.devices[DeviceKind::kMidiOut] = {Device("SB16 MIDI Out", 0x0400)};
  machine.multimedia.devices[DeviceKind::kMidiIn] = {Device("SB16 MIDI In", 0x0400)};
  machine.multimedia.devices[DeviceKind::kAux] = {Device("SB16 Aux: CD", 0x0400)};
  machine.multimedia.devices[DeviceKind::kMixer] = {Device("SB16 Mixer", 0x0400)};
  // On this family each port gives an entry of its own, "HP DeskJet 690C on LPT1:" and "HP DeskJet
  // 690C on FILE:". The default printer below names the second port, so the second entry is the
  // one expected.
  machine.spooler.printers = {{"HP DeskJet 690C", "LPT1:,FILE:"}};
  machine.spooler.defaultPrinter = DEFAULT_PRINTER{"HP DeskJet 690C", "FILE:"};
  // The explicit length keeps the terminating zero in the string: 26 characters and the zero make
  // 27. Built from the literal alone, the string would stop before the zero, and the zero is what
  // ends the text in memory.
  machine.firmware.Write(0xFE061, std::string("Award Modular BIOS v4.51PG\0", 27));
  machine.firmware.Write(0xFFFF5, std::string("08/11/98\0", 9));
  machine.firmware.Write(0xFE091, std::string("Copyright (C) 1984-98, Award Software, Inc.\0", 44));
  machine.firmware.Write(0xFEC71, std::string("08/11/1998-i440BX-W977-2A69KA1IC-00\0", 36));
  machine.version.files["C:\\Program Files\\Borland\\Common Files\\BDE\\IDAPI32.DLL"] =
      BuildPeImage({.fileVersionMS = 0x00050001, .fileVersionLS = 0x00000000}).bytes;
  // 0x01FE is 510 and 0x06B4 is 1716, hence "3.510.1716.0".
  machine.version.files["C:\\WINDOWS\\SYSTEM\\ODBC32.DLL"] =
      BuildPeImage({.fileVersionMS = 0x000301FE, .fileVersionLS = 0x06B40000}).bytes;
  // ChipType and Revision are joined into "MGA-G200 Rev 3", and VideoMemory 0x00800000 is 8388608.
  // No setup library is loaded, so the DirectX version comes from the registry text. The last key
  // would change biosName and biosVideoDate if it were read on this family.
  Registry(R"reg(
    [System\CurrentControlSet\Control\ComputerName\ActiveComputerName]
    "ComputerName"="DESKTOP98"
    [System\CurrentControlSet\Control\TimeZoneInformation]
    "StandardName"="GMT Standard Time"
    [hardware\DESCRIPTION\System\CentralProcessor\0]
    "VendorIdentifier"="GenuineIntel"
    "Identifier"="x86 Family 6 Model 5 Stepping 2"
    [SOFTWARE\Borland\Database Engine]
    "DLLPATH"="C:\\Program Files\\Borland\\Common Files\\BDE"
    [SOFTWARE\ODBC\ODBCINST.INI\ODBC Core\FileList]
    "ODBC32.DLL"="C:\\WINDOWS\\SYSTEM\\ODBC32.DLL"
    [SOFTWARE\Microsoft\Windows\CurrentVersion]
    "RegisteredOrganization"="Velmar Ltd"
    "RegisteredOwner"="Kim Park"
    "Version"="Windows 98"
    "ProductID"="12345-OEM-0012345-12345"
    [System\CurrentControlSet\Services\Class\MEDIA\0000]
    "DriverDesc"="Creative Sound Blaster 16 Plug and Play"
    [System\CurrentControlSet\Services\Class\Display\0000]
    "DriverDesc"="Matrox Millennium G200 AGP"
    [System\CurrentControlSet\Services\Class\Display\0000\INFO]
    "DACType"="Internal"
    "ChipType"="MGA-G200"
    "Revision"="3"
    "VideoMemory"=dword:00800000
    [Enum\Monitor\Default_Monitor\0001]
    "DeviceDesc"="Plug and Play Monitor"
    [System\CurrentControlSet\Services\Class\Net\0001]
    "DriverDesc"="Dial-Up Adapter"
    [SOFTWARE\Microsoft\DirectX]
    "Version"="4.06.02.0436"
    ; what an NT machine would have: not read here
    [HARDWARE\DESCRIPTION\System]
    "Identifier"="AT/AT COMPATIBLE"
    "VideoBiosDate"="01/01/98"
  )reg");

  // The disk rows come from drive C of the constructor and the boot rows from its clock. The video
  // BIOS rows are empty, although a VideoBiosDate value is present, because this family does not
  // read it.
  ExpectEveryProperty({
      {"Name", ""},
      {"Tag", "0"},
      {"About", "TBriselSysInfo 2.2 - clock rate and machine facts. Made by the Velmar developers."},
      {"cmpName", "DESKTOP98"},
      {"cmpLastBoot", "14.06.1999 08:28:59"},
      {"cmpBootTime", "1 Hour, 1 Minute, 1 Second."},
      {"cpuArchitecture", "0"},
      {"cpuType", "586"},
      {"cpuActiveMask", "1"},
      {"cpuNumber", "1"},
      {"cpuLevel", "6"},
      {"cpuRevision", "1282"},
      {"cpuVendor", "GenuineIntel"},
      {"cpuVendorID", "x86 Family 6 Model 5 Stepping 2"},
      {"osMajorVersion", "4"},
      {"osMinorVersion", "10"},
      {"osBuildNumber", "1998"},
      {"osPlatformId", "1"},
      {"osCSDVersion", " A "},
      {"osMinApplicationAddress", "4194304"},
      {"osMaxApplicationAddress", "2147483647"},
      {"osVersionName", "Windows 98"},
      {"osUser", ".Default"},
      {"osSerial", "12345-OEM-0012345-12345"},
      {"osRegOrg", "Velmar Ltd"},
      {"osRegUser", "Kim Park"},
      {"osTimeZone", "GMT Standard Time"},
      {"vidAdapter", "Matrox Millennium G200 AGP"},
      {"vidDAC", "Internal"},
      {"vidChip", "MGA-G200 Rev 3"},
      {"vidMemory", "8388608"},
      {"vidHorzRes", "800"},
      {"vidVertRes", "600"},
      {"vidColorDepth", "16"},
      {"sndAdapter", "Creative Sound Blaster 16 Plug and Play"},
      {"sndWaveIn", "SB16 Wave In v4.0"},
      {"sndWaveOut", "SB16 Wave Out v4.0"},
      {"sndMIDIIn", "SB16 MIDI In v4.0"},
      {"sndMIDIOut", "SB16 MIDI Out v4.0"},
      {"sndAUX", "SB16 Aux: CD v4.0"},
      {"sndMixer", "SB16 Mixer v4.0"},
      {"prnName", "HP DeskJet 690C on FILE:"},
      {"monName", "Plug and Play Monitor"},
      {"memTotalPhys", "67108864"},
      {"memFreePhys", "4194304"},
      {"memTotalVirtual", "2143289344"},
      {"memFreeVirtual", "2101346304"},
      {"memTotalPageFile", "134217728"},
      {"memFreePageFile", "100663296"},
      {"memMemUsage", "68"},
      {"memPageSize", "4096"},
      {"memAllocationGranularity", "65536"},
      {"dskMediaPresent", "True"},
      {"dskDiskCount", "2"},
      {"dskSign", "C"},
      {"dskFreeSpace", "1024000000"},
      {"dskTotalSpace", "4096000000"},
      {"dskCompressed", "False"},
      {"dskSectorsPerCluster", "8"},
      {"dskBytesPerSector", "512"},
      {"dskTotalClusters", "1000000"},
      {"dskFileSystem", "FAT32"},
      {"dskSerialNumber", "439041101"},
      {"dskVolumeLabel", "SYSTEM"},
      {"dskMediaType", "3"},
      {"dskAvailableDisks", "AC"},
      {"biosName", "Award Modular BIOS v4.51PG"},
      {"biosCopyright", "Copyright (C) 1984-98, Award Software, Inc."},
      {"biosExtendedInfo", "08/11/1998-i440BX-W977-2A69KA1IC-00"},
      {"biosDate", "08/11/98"},
      {"biosVideoVersion", ""},
      {"biosVideoDate", ""},
      {"drxVersion", "4.06.02.0436"},
      {"netAdapter", "Dial-Up Adapter"},
      {"dbODBCVersion", "3.510.1716.0"},
      {"dbBDEVersion", "5.1.0.0"},
  });
}

TEST_F(WholeMachineTest, NtWorkstation) {
  // Sizes of 2 GB and more are expected as signed 32-bit numbers: 0x80000000 reads as -2147483648,
  // 0xC0000000 as -1073741824 and 0x90000000 as -1879048192. A change to unsigned output would
  // show in these rows.
  machine.system.memory = {0, 41, 0x80000000u, 1'073'741'824, 0xC0000000u, 0x90000000u, 0x7FFE0000, 0x7F000000};
  // Mask 3 has one bit for each of the two processors. The lowest address 0x00010000 is 65536, the
  // highest 0x7FFEFFFF is 2147418111, and revision 0x0803 is 2051.
  machine.system.systemInfo = {PROCESSOR_ARCHITECTURE_INTEL, 0, 4096, 0x00010000, 0x7FFEFFFF, 3, 2,
                               PROCESSOR_INTEL_PENTIUM, 65536, 6, 0x0803};
  machine.system.majorVersion = 4;
  machine.system.minorVersion = 0;
  machine.system.buildNumber = 1381;
  machine.system.platformId = VER_PLATFORM_WIN32_NT;
  machine.system.csdVersion = "Service Pack 6";
  // The ActiveComputerName key below exists but holds no value, so cmpName has to come from this
  // system name.
  machine.system.computerName = "WORKSTATION7";
  machine.accounts.userName = "kpark";
  machine.display.width = 1280;
  machine.display.height = 1024;
  machine.display.bitsPerPixel = 32;
  // Both bytes of the version are printed in decimal: 0x0501 gives "v5.1" and the MIDI device's
  // 0x0A0B gives "v10.11", not "vA.B".
  machine.multimedia.devices[DeviceKind::kWaveOut] = {Device("ES1371 Wave Out", 0x0501)};
  machine.multimedia.devices[DeviceKind::kMidiOut] = {Device("ES1371 MIDI Out", 0x0A0B)};
  machine.multimedia.devices[DeviceKind::kMixer] = {Device("ES1371 Mixer", 0x0500)};
  // A query that fails and a kind without devices look the same from outside: sndWaveIn, which
  // fails here, is empty just as sndMIDIIn and sndAUX are, which have no entry.
  machine.multimedia.failures[DeviceKind::kWaveIn] = MMSYSERR_NODRIVER;
  // On NT a printer is listed by its name alone, so the default shows as "\\SERVER\Colour" without
  // an " on " part. It is second in the list, which proves that the default is looked up and not
  // just the first entry taken.
  machine.spooler.printers = {{"HP LaserJet 5", "LPT1:"}, {"\\\\SERVER\\Colour", "\\\\SERVER\\Colour"}};
  machine.spooler.defaultPrinter = DEFAULT_PRINTER{"\\\\SERVER\\Colour", ""};
  // Placed where the 95/98 test keeps the BIOS name, so a read of firmware memory would show in
  // biosName as well as in the read count checked at the end.
  machine.firmware.Write(0xFE061, std::string("ROM NOT READ ON NT\0", 19));
  // 0x0E7F is 3711, which gives "3.510.3711.0". There is no database engine key or file on this
  // machine, so dbBDEVersion stays empty.
  machine.version.files["C:\\WINNT\\System32\\ODBC32.DLL"] =
      BuildPeImage({.fileVersionMS = 0x000301FE, .fileVersionLS = 0x0E7F0000}).bytes;
  // The device search has to pass over "Beep" and stop at the key whose FunctionDesc is "Audio".
  // SystemBiosVersion ends at its first zero, "INTEL - 1", and the adapter texts are 16-bit
  // characters. MemorySize 00,00,00,01 is little-endian, 0x01000000 or 16777216. InstalledVersion
  // gives "3.0" and goes before the Version text.
  Registry(R"reg(
    [SYSTEM\CurrentControlSet\Control\ComputerName\ActiveComputerName]
    [SYSTEM\CurrentControlSet\Control\TimeZoneInformation]
    "StandardName"="Eastern Standard Time"
    [HARDWARE\DESCRIPTION\System\CentralProcessor\0]
    "VendorIdentifier"="GenuineIntel"
    "Identifier"="x86 Family 6 Model 8 Stepping 3"
    [SOFTWARE\ODBC\ODBCINST.INI\ODBC Core\FileList]
    "ODBC32.DLL"="C:\\WINNT\\System32\\ODBC32.DLL"
    [SOFTWARE\Microsoft\Windows NT\CurrentVersion]
    "RegisteredOrganization"="Velmar Ltd"
    "RegisteredOwner"="Kim Park"
    "CurrentType"="Multiprocessor Free"
    "ProductID"="51222-270-0000007-05713"
    [SYSTEM\CurrentControlSet\Enum\Root\LEGACY_BEEP]
    "FunctionDesc"="Beep"
    [SYSTEM\CurrentControlSet\Enum\PCI\VEN_1274&DEV_1371\3&61AAA01&0&38]
    "FunctionDesc"="Audio"
    "DeviceDesc"="Creative AudioPCI (ES1371)"
    [HARDWARE\DESCRIPTION\System]
    "Identifier"="AT/AT COMPATIBLE"
    "SystemBiosVersion"=hex:49,4e,54,45,4c,20,2d,20,31,00,42,49,4f,53,20,32,00,00
    "SystemBiosDate"="04/15/99"
    "VideoBiosVersion"=hex:4d,61,74,72,6f,78,20,31,2e,30,00,00
    "VideoBiosDate"="03/02/99"
    [HARDWARE\DEVICEMAP\VIDEO]
    "\\Device\\Video0"="\\REGISTRY\\Machine\\System\\ControlSet001\\Services\\mga64\\Device0"
    [System\ControlSet001\Services\mga64\Device0]
    "HardwareInformation.AdapterString"=hex:4d,00,47,00,41,00,2d,00,47,00,34,00,30,00,30,00,00,00
    "HardwareInformation.DacType"=hex:49,00,6e,00,74,00,65,00,67,00,72,00,61,00,74,00,65,00,64,00,00,00
    "HardwareInformation.ChipType"=hex:47,00,34,00,30,00,30,00,00,00
    "HardwareInformation.MemorySize"=hex:00,00,00,01
    [SOFTWARE\Microsoft\Windows NT\CurrentVersion\NetworkCards\1]
    "Description"="Intel(R) PRO/100+ Adapter"
    [SOFTWARE\Microsoft\DirectX]
    "InstalledVersion"=hex:03,00,00,00
    "Version"="4.03.00.1096"
    ; what a 95/98 machine would have: not read here
    [Enum\Monitor\Default_Monitor\0001]
    "DeviceDesc"="Plug and Play Monitor"
  )reg");

  // monName is expected to be empty although a monitor key exists, and biosExtendedInfo has no
  // source on NT. The disk and boot rows equal those of the other machine, as both come from the
  // constructor.
  ExpectEveryProperty({
      {"Name", ""},
      {"Tag", "0"},
      {"About", "TBriselSysInfo 2.2 - clock rate and machine facts. Made by the Velmar developers."},
      {"cmpName", "WORKSTATION7"},
      {"cmpLastBoot", "14.06.1999 08:28:59"},
      {"cmpBootTime", "1 Hour, 1 Minute, 1 Second."},
      {"cpuArchitecture", "0"},
      {"cpuType", "586"},
      {"cpuActiveMask", "3"},
      {"cpuNumber", "2"},
      {"cpuLevel", "6"},
      {"cpuRevision", "2051"},
      {"cpuVendor", "GenuineIntel"},
      {"cpuVendorID", "x86 Family 6 Model 8 Stepping 3"},
      {"osMajorVersion", "4"},
      {"osMinorVersion", "0"},
      {"osBuildNumber", "1381"},
      {"osPlatformId", "2"},
      {"osCSDVersion", "Service Pack 6"},
      {"osMinApplicationAddress", "65536"},
      {"osMaxApplicationAddress", "2147418111"},
      {"osVersionName", "Multiprocessor Free"},
      {"osUser", "kpark"},
      {"osSerial", "51222-270-0000007-05713"},
      {"osRegOrg", "Velmar Ltd"},
      {"osRegUser", "Kim Park"},
      {"osTimeZone", "Eastern Standard Time"},
      {"vidAdapter", "MGA-G400"},
      {"vidDAC", "Integrated"},
      {"vidChip", "G400"},
      {"vidMemory", "16777216"},
      {"vidHorzRes", "1280"},
      {"vidVertRes", "1024"},
      {"vidColorDepth", "32"},
      {"sndAdapter", "Creative AudioPCI (ES1371)"},
      {"sndWaveIn", ""},
      {"sndWaveOut", "ES1371 Wave Out v5.1"},
      {"sndMIDIIn", ""},
      {"sndMIDIOut", "ES1371 MIDI Out v10.11"},
      {"sndAUX", ""},
      {"sndMixer", "ES1371 Mixer v5.0"},
      {"prnName", "\\\\SERVER\\Colour"},
      {"monName", ""},
      {"memTotalPhys", "-2147483648"},
      {"memFreePhys", "1073741824"},
      {"memTotalVirtual", "2147352576"},
      {"memFreeVirtual", "2130706432"},
      {"memTotalPageFile", "-1073741824"},
      {"memFreePageFile", "-1879048192"},
      {"memMemUsage", "41"},
      {"memPageSize", "4096"},
      {"memAllocationGranularity", "65536"},
      {"dskMediaPresent", "True"},
      {"dskDiskCount", "2"},
      {"dskSign", "C"},
      {"dskFreeSpace", "1024000000"},
      {"dskTotalSpace", "4096000000"},
      {"dskCompressed", "False"},
      {"dskSectorsPerCluster", "8"},
      {"dskBytesPerSector", "512"},
      {"dskTotalClusters", "1000000"},
      {"dskFileSystem", "FAT32"},
      {"dskSerialNumber", "439041101"},
      {"dskVolumeLabel", "SYSTEM"},
      {"dskMediaType", "3"},
      {"dskAvailableDisks", "AC"},
      {"biosName", "AT/AT COMPATIBLE"},
      {"biosCopyright", "INTEL - 1"},
      {"biosExtendedInfo", ""},
      {"biosDate", "04/15/99"},
      {"biosVideoVersion", "Matrox 1.0"},
      {"biosVideoDate", "03/02/99"},
      {"drxVersion", "3.0"},
      {"netAdapter", "Intel(R) PRO/100+ Adapter"},
      {"dbODBCVersion", "3.510.3711.0"},
      {"dbBDEVersion", ""},
  });
  // NT must take its BIOS facts from the registry alone: not even a read that is thrown away is
  // allowed.
  EXPECT_EQ(machine.firmware.readCount, 0);
}

}  // namespace
