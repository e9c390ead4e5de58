// The drive list and the facts of the selected drive, on scripted machines.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

#include "platform/runtime/convert_error.h"
#include "platform/fake/fake_machine.h"
#include "sysinfo/brisel_sys_info.h"
#include "sysinfo/property_table.h"

namespace {

using namespace platform;
using platform::fake::FakeDrive;
using sysinfo::Char;
using sysinfo::Extended;
using sysinfo::Integer;
using sysinfo::TBriselSysInfo;

// Checks the drive list and the disk facts of TBriselSysInfo on machines with scripted drives.
// Writing dskSign starts a refresh: a presence test with prompts off, then the drive type, the
// sizes and the volume facts. A refresh can end at any of these stages, and the tests pin down
// which facts are then reset, marked as missing or kept from the drive before. They script the
// machine, select a letter, and compare the properties and often the log of system calls.
FakeDrive Fixed(DWORD totalClusters, DWORD freeClusters, std::string fileSystem, std::string label, DWORD serial) {
  FakeDrive drive;
  drive.type = DRIVE_FIXED;
  // 8 sectors of 512 bytes make clusters of 4,096 bytes, so 2,000 clusters hold 8,192,000 bytes.
  drive.sectorsPerCluster = 8;
  drive.bytesPerSector = 512;
  drive.totalClusters = totalClusters;
  drive.freeClusters = freeClusters;
  drive.fileSystemName = std::move(fileSystem);
  drive.volumeName = std::move(label);
  drive.serialNumber = serial;
  return drive;
}

FakeDrive FloppyWithoutDisk() {
  FakeDrive drive;
  // The drive itself exists, so its letter still belongs in the drive list; only the disk is
  // missing.
  drive.type = DRIVE_REMOVABLE;
  drive.mediaPresent = false;
  return drive;
}

// A machine with a floppy drive A: without a disk and two hard disks C: and D:.
class DiskInformation : public ::testing::Test {
 protected:
  DiskInformation() {
    machine.drives.drives['A'] = FloppyWithoutDisk();
    machine.drives.drives['C'] = Fixed(1'000'000, 250'000, "NTFS", "SYSTEM", 0x1234ABCD);
    machine.drives.drives['D'] = Fixed(2'000, 1'000, "FAT32", "DATA", 0x0BADF00D);
  }

  // The component, constructed on the scripted machine; its snapshot has run.
  TBriselSysInfo& Component() {
    // Built on first use, so that a test can alter the machine before the snapshot. Later calls
    // return the same object, which sees further changes only after another refresh.
    if (!component_) component_ = std::make_unique<TBriselSysInfo>(nullptr);
    return *component_;
  }

  // Missing media is told apart from a refresh that ended early by sizes of -1 and by the label
  // text. The drive type is still answered, so the caller passes the one it expects.
  void ExpectNoMedia(const TBriselSysInfo& c, Integer type) {
    EXPECT_FALSE(c.dskMediaPresent());
    EXPECT_EQ(c.dskMediaType(), type);
    EXPECT_EQ(c.dskTotalSpace(), -1);
    EXPECT_EQ(c.dskFreeSpace(), -1);
    EXPECT_EQ(c.dskFileSystem(), "?");
    EXPECT_EQ(c.dskSerialNumber(), 0);
    EXPECT_EQ(c.dskVolumeLabel(), "<media not present>");
    EXPECT_FALSE(c.dskCompressed());
    ExpectNoGeometry(c);
  }

  static void ExpectNoGeometry(const TBriselSysInfo& c) {
    EXPECT_EQ(c.dskSectorsPerCluster(), 0);
    EXPECT_EQ(c.dskBytesPerSector(), 0);
    EXPECT_EQ(c.dskTotalClusters(), 0);
  }

  // The reset values: what a refresh leaves when it ends before any answer.
  static void ExpectResetFacts(const TBriselSysInfo& c) {
    EXPECT_EQ(c.dskTotalSpace(), 0);
    EXPECT_EQ(c.dskFreeSpace(), 0);
    EXPECT_EQ(c.dskFileSystem(), "?");
    EXPECT_EQ(c.dskSerialNumber(), 0);
    EXPECT_EQ(c.dskVolumeLabel(), "");
    EXPECT_FALSE(c.dskCompressed());
    ExpectNoGeometry(c);
  }

  // Declared before component_, so the component is destroyed while its machine still exists.
  fake::FakeMachine machine;

 private:
  std::unique_ptr<TBriselSysInfo> component_;
};

TEST_F(DiskInformation, TheSnapshotListsTheDrivesInUseAndSelectsDriveC) {
  machine.drives.drives['E'].type = DRIVE_UNKNOWN;  // a type of 0 or 1 is no drive
  const TBriselSysInfo& c = Component();
  EXPECT_EQ(c.dskAvailableDisks(), "ACD");
  EXPECT_EQ(c.dskDiskCount(), 3);
  EXPECT_EQ(c.dskSign(), 'C');
  EXPECT_TRUE(c.dskMediaPresent());
  EXPECT_EQ(c.dskMediaType(), 3);
  EXPECT_EQ(c.dskFileSystem(), "NTFS");
  EXPECT_EQ(c.dskVolumeLabel(), "SYSTEM");
  EXPECT_EQ(c.dskSerialNumber(), 0x1234ABCD);
  EXPECT_EQ(c.dskTotalSpace(), 1'000'000.0L * 8 * 512);
  EXPECT_EQ(c.dskFreeSpace(), 250'000.0L * 8 * 512);

  // The list is built from drive types alone, A to Z; only then is drive C asked about.
  const auto& calls = machine.drives.calls;
  ASSERT_GE(calls.size(), 26u);
  // The root path is part of the logged text, so this checks the order of the letters as well as
  // the calls.
  for (int i = 0; i < 26; ++i) EXPECT_EQ(calls[i], std::string("GetDriveTypeA(") + static_cast<char>('A' + i) + ":\\)");
  EXPECT_EQ(calls[26], "SetErrorMode(1)");
  // The log adds the error mode in force during the query, which shows that prompts were already
  // off.
  EXPECT_EQ(calls[27], "GetDiskFreeSpaceA(C:\\) mode 1");
}

TEST_F(DiskInformation, AMachineWithoutDrivesListsNone) {
  machine.drives.drives.clear();
  const TBriselSysInfo& c = Component();
  EXPECT_EQ(c.dskAvailableDisks(), "");
  EXPECT_EQ(c.dskDiskCount(), 0);
  // Drive C is selected even though the list is empty, and it then reads like any letter without a
  // drive.
  ExpectNoMedia(c, 1);
}

TEST_F(DiskInformation, WritingALowerCaseLetterSelectsThatDriveInUpperCase) {
  TBriselSysInfo& c = Component();
  struct Case {
    Char written;
    Char read;
    const char* fileSystem;
    const char* label;
  };
  // D comes first because C is already selected, so both writes change the drive.
  for (const Case& k : {Case{'d', 'D', "FAT32", "DATA"}, Case{'c', 'C', "NTFS", "SYSTEM"}}) {
    c.set_dskSign(k.written);
    EXPECT_EQ(c.dskSign(), k.read);
    EXPECT_TRUE(c.dskMediaPresent());
    EXPECT_EQ(c.dskFileSystem(), k.fileSystem);
    EXPECT_EQ(c.dskVolumeLabel(), k.label);
    // The volume query is the last step of a refresh, so finding it at the end of the log shows
    // that the refresh ran through, and with the upper-case root.
    EXPECT_EQ(machine.drives.calls.back(), std::string("GetVolumeInformationA(") + k.read + ":\\)");
  }
}

TEST_F(DiskInformation, AStoredDriveLetterLoadedThroughThePropertyTableSelectsThatDrive) {
  TBriselSysInfo& c = Component();
  const std::pair<std::string_view, sysinfo::PropertyValue> stored[] = {{"dskSign", Char{'d'}}};
  // Loading must go through the setter: storing the bare character would leave it in lower case
  // beside the facts of drive C.
  sysinfo::LoadStoredValues(c, stored);
  EXPECT_EQ(c.dskSign(), 'D');
  EXPECT_EQ(c.dskSerialNumber(), 0x0BADF00D);
  EXPECT_EQ(c.dskTotalSpace(), 2'000.0L * 8 * 512);
}

TEST_F(DiskInformation, ACharacterThatIsNoLetterIsStoredAsWrittenWithTheResetFacts) {
  TBriselSysInfo& c = Component();
  // '@' and '[' are the neighbours of 'A' and 'Z', and '`' and '{' those of 'a' and 'z', so a
  // range check that is off by one fails here.
  for (const Char written : {'1', '@', '[', '`', '{', ' ', static_cast<Char>(0xE4)}) {
    // Selecting C again fills in real facts, so the reset values found below must come from the
    // write that follows.
    c.set_dskSign('c');
    machine.drives.calls.clear();
    c.set_dskSign(written);
    EXPECT_EQ(c.dskSign(), written);
    ExpectResetFacts(c);
    // Media presence and type keep what drive C gave: the refresh ended before asking.
    EXPECT_TRUE(c.dskMediaPresent());
    EXPECT_EQ(c.dskMediaType(), 3);
    EXPECT_TRUE(machine.drives.calls.empty()) << "the error mode is not even touched";
  }
}

TEST_F(DiskInformation, DiskInDriveRejectsACharacterThatIsNoLetter) {
  Component();
  try {
    // FAIL is reached only when nothing is thrown, and an exception of another type would escape
    // the catch and fail the test too.
    TBriselSysInfo::DiskInDrive('1');
    FAIL() << "no conversion error";
  } catch (const platform::EConvertError& error) {
    EXPECT_STREQ(error.what(), "Not a valid drive ID");
  }
  EXPECT_TRUE(TBriselSysInfo::DiskInDrive('d'));
  // A drive without a disk and a letter without a drive both answer false; only a character that
  // is no letter raises the error.
  EXPECT_FALSE(TBriselSysInfo::DiskInDrive('a'));
  EXPECT_FALSE(TBriselSysInfo::DiskInDrive('Q'));
}

TEST_F(DiskInformation, AFloppyDriveWithoutADiskHasNoMediaAndNoPrompt) {
  TBriselSysInfo& c = Component();
  c.set_dskSign('a');
  EXPECT_EQ(c.dskSign(), 'A');
  ExpectNoMedia(c, 2);
  // Mode 1 is SEM_FAILCRITICALERRORS, under which Windows returns the error to the caller and
  // shows no dialog asking for a disk.
  EXPECT_EQ(machine.drives.insertDiskPrompts, 0);
}

TEST_F(DiskInformation, ALetterWithoutADriveHasNoMediaAndTypeOne) {
  TBriselSysInfo& c = Component();
  c.set_dskSign('q');
  EXPECT_EQ(c.dskSign(), 'Q');
  ExpectNoMedia(c, 1);
}

TEST_F(DiskInformation, SizesAreClustersTimesSectorsTimesBytesInExtended) {
  struct Case {
    DWORD total, free, sectorsPerCluster, bytesPerSector;
    Extended totalSpace, freeSpace;
  };
  // In the third case the exact product is 2^93 - 3 * 2^62 + 3 * 2^31 - 1. Its final -1 lies below
  // the 64-bit mantissa and is rounded away, which leaves the scaled constant. In the last case
  // 0xFFFFFFFF free clusters read as -1, giving -512 bytes.
  const Case cases[] = {
      {1'000, 250, 64, 512, 32'768'000.0L, 8'192'000.0L},
      // Past 32 bits of bytes.
      {4'000'000, 3'000'000, 8, 512, 16'384'000'000.0L, 12'288'000'000.0L},
      // Past 64 bits: the product is rounded once, to the 64-bit mantissa.
      {0x7FFFFFFF, 1, 0x7FFFFFFF, 0x7FFFFFFF, std::ldexp(static_cast<Extended>(0x3FFFFFFE80000003ull), 31),
       0x7FFFFFFFL * 0x7FFFFFFFL + 0.0L},
      // Each count is a signed 32-bit number: 2^31 clusters and more read negative.
      {0x80000000u, 0xFFFFFFFFu, 1, 512, -2147483648.0L * 512, -512.0L},
  };
  for (const Case& k : cases) {
    machine.drives.drives['D'].totalClusters = k.total;
    machine.drives.drives['D'].freeClusters = k.free;
    machine.drives.drives['D'].sectorsPerCluster = k.sectorsPerCluster;
    machine.drives.drives['D'].bytesPerSector = k.bytesPerSector;
    TBriselSysInfo& c = Component();
    // The component exists from the first round on, so this write is what makes it read the new
    // numbers.
    c.set_dskSign('D');
    EXPECT_EQ(c.dskTotalSpace(), k.totalSpace) << k.total;
    EXPECT_EQ(c.dskFreeSpace(), k.freeSpace) << k.total;
    EXPECT_EQ(c.dskTotalClusters(), static_cast<Integer>(k.total));
    EXPECT_EQ(c.dskSectorsPerCluster(), static_cast<Integer>(k.sectorsPerCluster));
    EXPECT_EQ(c.dskBytesPerSector(), static_cast<Integer>(k.bytesPerSector));
  }
}

TEST_F(DiskInformation, TheVolumeFactsAreTakenBitForBit) {
  FakeDrive& d = machine.drives.drives['D'];
  d.serialNumber = 0xDEADBEEF;
  d.fileSystemFlags = FS_CASE_IS_PRESERVED | FS_VOL_IS_COMPRESSED;
  TBriselSysInfo& c = Component();
  c.set_dskSign('D');
  EXPECT_EQ(c.dskSerialNumber(), static_cast<Integer>(0xDEADBEEF));
  // The top bit of 0xDEADBEEF is set, so as a signed number it is -559038737.
  EXPECT_LT(c.dskSerialNumber(), 0);
  EXPECT_TRUE(c.dskCompressed());
  d.fileSystemFlags = FS_FILE_COMPRESSION;  // compressing files is not a compressed volume
  // Writing the letter already selected must refresh again; a shortcut for an unchanged letter
  // would keep the old flag.
  c.set_dskSign('D');
  EXPECT_FALSE(c.dskCompressed());
}

TEST_F(DiskInformation, AVolumeQueryThatFailsKeepsTheSizesAndTheResetVolumeFacts) {
  struct Case {
    const char* why;
    std::string label;
    std::string fileSystem;
    bool fails;
  };
  // A text of 20 characters needs 21 places with its terminating null, one more than the capacity
  // of 20.
  const Case cases[] = {
      {"the query fails", "DATA", "FAT32", true},
      {"a label of 20 characters", std::string(20, 'L'), "FAT32", false},
      {"a file-system name of 20 characters", "DATA", std::string(20, 'F'), false},
  };
  for (const Case& k : cases) {
    FakeDrive& d = machine.drives.drives['D'];
    d.volumeName = k.label;
    d.fileSystemName = k.fileSystem;
    d.volumeInformationFails = k.fails;
    // With the flag set, a false dskCompressed below proves that nothing was taken over from the
    // failed query.
    d.fileSystemFlags = FS_VOL_IS_COMPRESSED;
    TBriselSysInfo& c = Component();
    c.set_dskSign('D');
    EXPECT_TRUE(c.dskMediaPresent()) << k.why;
    // The sizes come from the free-space query, which has succeeded before the volume is asked.
    EXPECT_EQ(c.dskTotalSpace(), 2'000.0L * 8 * 512) << k.why;
    EXPECT_EQ(c.dskFreeSpace(), 1'000.0L * 8 * 512) << k.why;
    EXPECT_EQ(c.dskTotalClusters(), 2'000) << k.why;
    EXPECT_EQ(c.dskFileSystem(), "?") << k.why;
    EXPECT_EQ(c.dskVolumeLabel(), "") << k.why;
    EXPECT_EQ(c.dskSerialNumber(), 0) << k.why;
    EXPECT_FALSE(c.dskCompressed()) << k.why;
  }
}

TEST_F(DiskInformation, NamesOfNineteenCharactersFitTheCapacityOfTwenty) {
  // 19 characters and the terminating null fill the 20 places exactly.
  machine.drives.drives['D'].volumeName = std::string(19, 'L');
  machine.drives.drives['D'].fileSystemName = std::string(19, 'F');
  TBriselSysInfo& c = Component();
  c.set_dskSign('D');
  EXPECT_EQ(c.dskVolumeLabel(), std::string(19, 'L'));
  EXPECT_EQ(c.dskFileSystem(), std::string(19, 'F'));
}

TEST_F(DiskInformation, AFreeSpaceQueryThatFailsAfterThePresenceTestLeavesTheResetFacts) {
  TBriselSysInfo& c = Component();
  // The presence test and the size reading each make their own free-space query, so a single
  // answer lets the first succeed and the second fail.
  machine.drives.drives['D'].freeSpaceAnswers = 1;  // the presence test's query only
  machine.drives.calls.clear();
  c.set_dskSign('D');
  EXPECT_TRUE(c.dskMediaPresent());
  EXPECT_EQ(c.dskMediaType(), 3);
  ExpectResetFacts(c);
  // Once the sizes cannot be read, the refresh ends and the volume is not asked about.
  EXPECT_EQ(std::count(machine.drives.calls.begin(), machine.drives.calls.end(), "GetVolumeInformationA(D:\\)"), 0);
}

TEST_F(DiskInformation, OnlyThePresenceTestRunsWithoutPromptsAndTheModeIsRestored) {
  // A mode other than zero, so that putting back the saved value differs from merely clearing it.
  machine.drives.errorMode = SEM_NOOPENFILEERRORBOX;
  TBriselSysInfo& c = Component();
  machine.drives.calls.clear();
  c.set_dskSign('D');
  // The same free-space query appears twice, first under mode 1 and then under the restored 32768,
  // so prompts are off for the presence test alone.
  const std::vector<std::string> expected = {
      "SetErrorMode(1)",     "GetDiskFreeSpaceA(D:\\) mode 1",     "SetErrorMode(32768)",
      "GetDriveTypeA(D:\\)", "GetDiskFreeSpaceA(D:\\) mode 32768", "GetVolumeInformationA(D:\\)",
  };
  EXPECT_EQ(machine.drives.calls, expected);
  EXPECT_EQ(machine.drives.errorMode, SEM_NOOPENFILEERRORBOX);
}

TEST_F(DiskInformation, AFailureRaisedByTheQueryRestoresTheModeAndStaysInside) {
  TBriselSysInfo& c = Component();
  // Set after construction, so the mode to be restored is the one the failing refresh itself
  // finds.
  machine.drives.errorMode = SEM_NOGPFAULTERRORBOX;
  machine.drives.drives['D'].freeSpaceThrows = true;
  // The setter absorbs the exception, but the error mode must be put back on that path as well,
  // since it belongs to the whole process.
  EXPECT_NO_THROW(c.set_dskSign('D'));
  EXPECT_EQ(machine.drives.errorMode, SEM_NOGPFAULTERRORBOX);
  // The new letter stands although its facts could not be read.
  EXPECT_EQ(c.dskSign(), 'D');
  ExpectResetFacts(c);
  // Presence and type were not answered: drive C's stand.
  EXPECT_TRUE(c.dskMediaPresent());
  EXPECT_EQ(c.dskMediaType(), 3);
}

}  // namespace
