// Drives on this machine: drive C against df, drive C of a process that
// cannot open the mount table, the letters of the mapping, and a RAM disk
// mounted in a private mount namespace.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/statvfs.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "platform/drives.h"
#include "platform/host/drives/drive_letters.h"
#include "sysinfo/brisel_sys_info.h"
#include "sysinfo/property_table.h"
#include "tests/host/shell.h"

namespace {

using sysinfo::Char;
using sysinfo::Extended;
using sysinfo::TBriselSysInfo;

using velmar::testing::Shell;

struct DfRoot {
  std::string type;
  long double size = -1;
  long double available = -1;
};

// df's line for "/": its type, size and space available, in bytes.
DfRoot ReadDf() {
  std::istringstream lines(Shell("df -B1 --output=fstype,size,avail / 2>/dev/null"));
  std::string header;
  std::getline(lines, header);
  DfRoot df;
  lines >> df.type >> df.size >> df.available;
  return df;
}

std::string Upper(std::string text) {
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

void SelectDrive(TBriselSysInfo& component, Char letter) { sysinfo::FindProperty("dskSign")->write(component, letter); }

class HostDrives : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { component = new TBriselSysInfo(nullptr); }
  static void TearDownTestSuite() { delete component; }
  static TBriselSysInfo* component;
};
TBriselSysInfo* HostDrives::component = nullptr;

TEST_F(HostDrives, DriveCIsTheRootFileSystemAsDfSeesIt) {
  const DfRoot before = ReadDf();
  SelectDrive(*component, 'c');
  const DfRoot after = ReadDf();
  ASSERT_GT(before.size, 0) << "df gave no figures";

  EXPECT_EQ(component->dskSign(), 'C');
  EXPECT_TRUE(component->dskMediaPresent());
  // Inside a chroot neither df nor the mount table knows the root's kind:
  // the volume query fails, and the component shows "?".
  EXPECT_EQ(component->dskFileSystem(), before.type == "-" ? "?" : Upper(before.type));
  // Counts of 2^31 clusters and more read negative, as on the platform;
  // df's figures apply below that.
  struct statvfs root {};
  ASSERT_EQ(::statvfs("/", &root), 0);
  const bool countsFit = root.f_blocks <= 0x7FFF'FFFF;
  if (countsFit) {
    EXPECT_EQ(component->dskTotalSpace(), before.size);
  }
  // Others write to the same disk meanwhile: the free space must lie within
  // what df saw before and after, give or take a little of that traffic.
  const long double slack = 64.0L * 1024 * 1024;
  if (countsFit) {
    EXPECT_GE(component->dskFreeSpace(), std::min(before.available, after.available) - slack);
    EXPECT_LE(component->dskFreeSpace(), std::max(before.available, after.available) + slack);
  }

  EXPECT_EQ(static_cast<unsigned long>(component->dskSectorsPerCluster()) *
                static_cast<unsigned long>(component->dskBytesPerSector()),
            root.f_frsize);
  const auto clusters = static_cast<platform::DWORD>(std::min<fsblkcnt_t>(root.f_blocks, 0xFFFF'FFFF));
  EXPECT_EQ(component->dskTotalClusters(), static_cast<sysinfo::Integer>(clusters));

  const std::string& type = before.type;
  const auto mediaType = component->dskMediaType();
  if (type == "tmpfs" || type == "ramfs") {
    EXPECT_EQ(mediaType, platform::DRIVE_RAMDISK);
  } else if (type.rfind("nfs", 0) == 0 || type == "cifs" || type == "smb3" || type == "9p" || type == "virtiofs") {
    EXPECT_EQ(mediaType, platform::DRIVE_REMOTE);
  } else {
    EXPECT_TRUE(mediaType == platform::DRIVE_FIXED || mediaType == platform::DRIVE_REMOVABLE) << mediaType;
  }
}

TEST_F(HostDrives, TheAvailableDisksAreTheLettersOfTheMapping) {
  const auto drives = platform::host::CurrentHostDrives();
  std::string letters;
  for (const auto& drive : drives) letters += drive.letter;
  EXPECT_EQ(component->dskAvailableDisks(), letters);
  EXPECT_EQ(component->dskDiskCount(), letters.size());
  ASSERT_NE(letters.find('C'), std::string::npos);
  EXPECT_EQ(platform::host::FindDrive(drives, 'C')->mount.mountPoint, "/");
  // Every letter past C stands for a file system that findmnt lists as mounted.
  const std::string mounted = "\n" + Shell("findmnt -rn -o TARGET 2>/dev/null | sed 's/\\\\x20/ /g'");
  for (const auto& drive : drives) {
    if (drive.letter <= 'C' || !drive.mounted) continue;
    EXPECT_NE(mounted.find("\n" + drive.mount.mountPoint + "\n"), std::string::npos) << drive.mount.mountPoint;
  }
  for (const char floppy : {'A', 'B'}) {
    const bool exists = ::access(("/sys/block/fd" + std::to_string(floppy - 'A')).c_str(), F_OK) == 0;
    EXPECT_EQ(letters.find(floppy) != std::string::npos, exists) << floppy;
  }
}

TEST_F(HostDrives, ALetterWithoutADriveHasNoMedia) {
  const std::string letters = component->dskAvailableDisks();
  char unused = 'Z';
  while (unused > 'C' && letters.find(unused) != std::string::npos) --unused;
  ASSERT_GT(unused, 'C') << "every letter is in use";
  SelectDrive(*component, static_cast<Char>(unused - 'A' + 'a'));
  EXPECT_EQ(component->dskSign(), unused);
  EXPECT_FALSE(component->dskMediaPresent());
  EXPECT_EQ(component->dskMediaType(), 1);
  EXPECT_EQ(component->dskTotalSpace(), -1);
  EXPECT_EQ(component->dskVolumeLabel(), "<media not present>");
  SelectDrive(*component, 'C');
  EXPECT_TRUE(component->dskMediaPresent());
}

// The child's verdict: 0 when every check held, 77 when the machine does not
// permit a private mount namespace, otherwise the number of the failed check.
int RamDiskInPrivateNamespace() {
  if (::unshare(CLONE_NEWNS) != 0) return 77;
  if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) return 77;
  char folder[] = "/tmp/velmar-ramdisk-XXXXXX";
  if (::mkdtemp(folder) == nullptr) return 2;
  const std::string point = folder;
  struct Cleanup {
    std::string point;
    ~Cleanup() {
      ::umount(point.c_str());
      ::rmdir(point.c_str());
    }
  } cleanup{point};
  if (::mount("tmpfs", folder, "tmpfs", 0, "size=8m") != 0) return 77;

  const auto drives = platform::host::CurrentHostDrives();
  char letter = 0;
  for (const auto& drive : drives)
    if (drive.mounted && drive.mount.mountPoint == point) letter = drive.letter;
  const auto fail = [](int code, const char* what) {
    std::fprintf(stderr, "check %d failed: %s\n", code, what);
    return code;
  };
  if (letter == 0) return fail(3, "the RAM disk has no letter");

  TBriselSysInfo component(nullptr);
  if (component.dskAvailableDisks().find(letter) == std::string::npos) return fail(4, "not among the disks");
  SelectDrive(component, static_cast<Char>(letter - 'A' + 'a'));
  const Extended size = 8.0L * 1024 * 1024;
  if (component.dskSign() != letter) return fail(5, "letter not upper-cased");
  if (!component.dskMediaPresent()) return fail(6, "no media");
  if (component.dskMediaType() != 6) return fail(7, "not a RAM disk");
  if (component.dskTotalSpace() != size) return fail(8, "total is not 8 MiB");
  if (component.dskFreeSpace() != size) return fail(9, "an empty RAM disk is not all free");
  if (component.dskFileSystem() != "TMPFS") return fail(10, "file system");
  if (component.dskVolumeLabel() != "" || component.dskSerialNumber() != 0) return fail(11, "label or serial");

  // A megabyte written there shows at the next selection.
  const int file = ::open((point + "/payload").c_str(), O_CREAT | O_WRONLY, 0600);
  if (file < 0) return fail(12, "cannot write to the RAM disk");
  const std::vector<char> megabyte(1024 * 1024, 'x');
  const bool written = ::write(file, megabyte.data(), megabyte.size()) == static_cast<ssize_t>(megabyte.size());
  ::close(file);
  if (!written) return fail(12, "cannot write to the RAM disk");
  if (component.dskFreeSpace() != size) return fail(13, "the facts changed without a selection");
  SelectDrive(component, letter);
  if (component.dskFreeSpace() != size - 1024.0L * 1024) return fail(14, "free space not refreshed");
  ::unlink((point + "/payload").c_str());
  return 0;
}

// The child's verdict when every descriptor is taken, so that the mount
// table cannot be opened: 0 when drive C keeps its sizes but shows "?" as
// its file system, otherwise the number of the failed check.
int DriveCWithoutDescriptors() {
  TBriselSysInfo component(nullptr);  // its snapshot needs descriptors of its own
  const rlimit few{16, 16};
  if (::setrlimit(RLIMIT_NOFILE, &few) != 0) return 2;
  while (::dup(0) >= 0) {
  }
  if (errno != EMFILE) return 3;
  SelectDrive(component, 'C');
  if (!component.dskMediaPresent() || component.dskTotalSpace() <= 0) return 4;
  if (component.dskFileSystem() != "?") return 5;
  char name[20] = "";
  if (platform::GetVolumeInformationA("C:\\", nullptr, 0, nullptr, nullptr, nullptr, name, sizeof name) != 0) return 6;
  return 0;
}

// Runs `check` in a child of its own, so that what it does to its process
// (a mount namespace, a descriptor limit) ends with it, and gives its exit
// status; -1 where the child could not be started or did not exit.
int VerdictInChild(int (*check)()) {
  const pid_t child = ::fork();
  if (child < 0) return -1;
  if (child == 0) ::_exit(check());
  int status = 0;
  if (::waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

TEST(HostDriveC, AMountTableThatCannotBeOpenedGivesNoFileSystemName) {
  const int verdict = VerdictInChild(DriveCWithoutDescriptors);
  ASSERT_NE(verdict, -1) << "the check's child did not run or did not exit";
  EXPECT_EQ(verdict, 0) << "check " << verdict << " failed";
}

TEST(HostRamDisk, ANewRamDiskGetsALetterAndSelectingItRefreshesItsFacts) {
  const int verdict = VerdictInChild(RamDiskInPrivateNamespace);
  ASSERT_NE(verdict, -1) << "the check's child did not run or did not exit";
  if (verdict == 77) GTEST_SKIP() << "no private mount namespace here";
  EXPECT_EQ(verdict, 0) << "see the failed check above";
}

// The child's verdict: 0 when a mount made after a fork shows in the
// parent's drives although the fork's child asked for its drives first, 77
// without a private mount namespace, otherwise the number of the failed
// check. Parent and child share the mount table's open descriptors after a
// fork, and the kernel tells a change once per open descriptor: a child
// that took the news from a shared one would leave the parent's drives
// stale.
int MountSeenByTheParentAfterTheChildLooked() {
  if (::unshare(CLONE_NEWNS) != 0) return 77;
  if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) return 77;
  char folder[] = "/tmp/velmar-forked-XXXXXX";
  if (::mkdtemp(folder) == nullptr) return 2;
  const std::string point = folder;
  const auto hasPoint = [&point](const std::vector<platform::host::HostDrive>& drives) {
    for (const auto& drive : drives)
      if (drive.mounted && drive.mount.mountPoint == point) return true;
    return false;
  };
  if (hasPoint(platform::host::CurrentHostDrives())) return 3;  // this process's watch, before the fork
  int go[2];
  if (::pipe(go) != 0) return 2;
  const pid_t child = ::fork();
  if (child == 0) {
    char byte = 0;
    if (::read(go[0], &byte, 1) != 1) ::_exit(1);
    ::_exit(hasPoint(platform::host::CurrentHostDrives()) ? 0 : 1);
  }
  if (child < 0) return 2;
  struct Cleanup {
    std::string point;
    ~Cleanup() {
      ::umount(point.c_str());
      ::rmdir(point.c_str());
    }
  } cleanup{point};
  const bool mounted = ::mount("tmpfs", folder, "tmpfs", 0, "size=1m") == 0;
  (void)!::write(go[1], "g", 1);
  int status = 0;
  ::waitpid(child, &status, 0);
  if (!mounted) return 77;
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return 4;  // the child did not see the mount
  return hasPoint(platform::host::CurrentHostDrives()) ? 0 : 5;
}

TEST(HostMountWatch, AChangeAfterAForkIsSeenByParentAndChildAlike) {
  const int verdict = VerdictInChild(MountSeenByTheParentAfterTheChildLooked);
  ASSERT_NE(verdict, -1) << "the check's child did not run or did not exit";
  if (verdict == 77) GTEST_SKIP() << "no private mount namespace here";
  EXPECT_NE(verdict, 4) << "the fork's child did not see the new mount";
  EXPECT_NE(verdict, 5) << "the parent did not see the new mount the child had seen";
  EXPECT_EQ(verdict, 0);
}

}  // namespace
