// The host's drive-letter mapping and volume facts, on scripted mount tables.
#include "platform/host/drives/drive_letters.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <set>
#include <string>

#include "platform/drives.h"
#include "platform/host/facts/drive_volume.h"
#include "platform/host/facts/mount_table.h"

namespace {

using namespace platform;
using namespace platform::host;

// Disks by source, the removable ones, file bind mounts and floppy drives.
class ScriptedProbe final : public DriveProbe {
 public:
  // Keyed by the source field of a mount table line, such as "/dev/sda2". A source left out here
  // has no disk behind it as far as the probe tells.
  std::map<std::string, std::string> diskOfSource;
  std::set<std::string> removable;
  std::set<std::string> files;  // mount points that are files
  // A count, not a drive number: with 1, HasFloppy answers yes for number 0 only, and with 2 for 0
  // and 1.
  int floppies = 0;

  // Every path not listed as a file counts as a directory, even one no mount table names, so a
  // test lists only the exceptions.
  bool IsDirectory(const std::string& path) const override { return files.count(path) == 0; }
  // Looks at the source alone and ignores the device numbers. An empty string is the answer for
  // file systems without a disk, such as tmpfs or nfs4.
  std::string DiskOf(const MountEntry& mount) const override {
    const auto found = diskOfSource.find(mount.source);
    return found != diskOfSource.end() ? found->second : "";
  }
  bool IsRemovable(const std::string& disk) const override { return removable.count(disk) != 0; }
  bool HasFloppy(int number) const override { return number < floppies; }
  // Stays empty unless a test sets it, so by default the root can only come from the mount table.
  std::optional<MountEntry> unlistedRoot;
  std::optional<MountEntry> UnlistedRoot() const override { return unlistedRoot; }
};

// A desktop in a container-like setup: an overlay root and everything a
// Linux machine mounts besides the user's own file systems.
constexpr const char* kMountInfo =
    "21 1 0:40 / / rw,relatime shared:1 - overlay overlay rw,lowerdir=/l,upperdir=/u,workdir=/w\n"
    "22 21 0:21 / /proc rw,nosuid - proc proc rw\n"
    "23 21 0:22 / /sys rw - sysfs sysfs rw\n"
    "24 23 0:23 / /sys/fs/cgroup rw - cgroup2 cgroup2 rw\n"
    "25 21 0:6 / /dev rw - devtmpfs udev rw,size=100k\n"
    "26 25 0:24 / /dev/shm rw - tmpfs tmpfs rw\n"
    "27 25 0:25 / /dev/pts rw - devpts devpts rw\n"
    "28 21 0:26 / /run rw - tmpfs tmpfs rw,size=1024k\n"
    "29 21 0:27 / /tmp rw master:4 - tmpfs tmpfs rw\n"
    "30 21 0:28 / /mnt/ro rw - tmpfs tmpfs ro\n"
    "31 21 8:2 / /home rw,relatime - ext4 /dev/sda2 rw\n"
    "32 21 8:2 /srv /data rw,relatime - ext4 /dev/sda2 rw\n"
    "33 21 8:1 / /boot/efi rw - vfat /dev/sda1 rw\n"
    "34 21 8:17 / /media/My\\040Stick rw,nosuid - vfat /dev/sdb1 rw,uid=1000\n"
    "35 21 11:0 / /media/cdrom ro - iso9660 /dev/sr0 ro\n"
    "36 21 0:29 / /srv/share rw - nfs4 server:/export rw,vers=4.2\n"
    "37 21 0:30 / /net/host rw - fuse.sshfs user@host:/ rw\n"
    "38 21 0:31 / /home/u/.doc rw - fuse.portal portal rw\n"
    "39 21 7:0 / /snap/core/1 ro - squashfs /dev/loop0 ro\n"
    "40 21 8:33 / /mnt/stack rw - tmpfs tmpfs rw\n"
    "41 40 8:49 / /mnt/stack rw - ext4 /dev/sdd1 rw\n"
    "42 21 8:65 /containers/x/hostname /etc/hostname rw - ext4 /dev/sde1 rw\n"
    "43 28 8:81 / /run/media/u/USB rw - exfat /dev/sdf1 rw\n"
    "44 21 0:32 / /var/lib/docker/overlay2/abc/merged rw - overlay overlay rw\n"
    "45 21 253:0 / /srv/pool rw - zfs tank/srv rw\n"
    // Beside the system's trees, not in them: only a name's start is shared.
    "46 21 0:41 / /devel rw - tmpfs tmpfs rw\n"
    "47 21 0:42 / /runner rw - tmpfs tmpfs rw\n"
    "48 21 0:43 / /bootstrap rw - tmpfs tmpfs rw\n"
    "49 21 0:44 / /procedures rw - tmpfs tmpfs rw\n"
    "50 21 0:45 / /system rw - tmpfs tmpfs rw\n";

// Answers that belong to kMountInfo: its sources and the /etc/hostname mount point must match that
// table letter for letter, or the lookups silently fall back to "no disk" and "is a directory".
ScriptedProbe DesktopProbe() {
  ScriptedProbe probe;
  probe.diskOfSource = {{"/dev/sda2", "sda"},    {"/dev/sda1", "sda"}, {"/dev/sdb1", "sdb"}, {"/dev/sr0", "sr0"},
                        {"/dev/loop0", "loop0"}, {"/dev/sdd1", "sdd"}, {"/dev/sde1", "sde"}, {"/dev/sdf1", "sdf"}};
  // sr0 is removable as well, yet H: is expected as DRIVE_CDROM, so being removable must not
  // decide the type on its own.
  probe.removable = {"sdb", "sdf", "sr0"};
  // Device 8:65 is mounted nowhere else in the table, so this answer is what tells its bind mount
  // apart from a folder that could hold user data.
  probe.files = {"/etc/hostname"};
  // No floppy is mounted in the table, so this alone produces A:, and B: stays free.
  probe.floppies = 1;
  return probe;
}

// The root takes C: and the others follow from D: in byte order of their mount points. /run itself
// gets no letter while the USB disk below it does, so a system tree is not left out with
// everything under it.
TEST(DriveLetters, MapTheFileSystemsThatHoldUserDataInMountPointOrder) {
  const auto drives = MapDriveLetters(ParseMountInfo(kMountInfo), DesktopProbe());
  struct Expected {
    char letter;
    UINT type;
    const char* mountPoint;  // empty: not mounted
  };
  const Expected expected[] = {
      {'A', DRIVE_REMOVABLE, ""},                 // the floppy drive, no disk in it
      {'C', DRIVE_FIXED, "/"},                    // an overlay root is still C:
      {'D', DRIVE_RAMDISK, "/bootstrap"},         // not in /boot
      {'E', DRIVE_RAMDISK, "/devel"},             // not in /dev
      {'F', DRIVE_FIXED, "/home"},                // sda2's own root wins over its bind at /data
      {'G', DRIVE_REMOVABLE, "/media/My Stick"},  // byte order: upper case first
      {'H', DRIVE_CDROM, "/media/cdrom"},
      {'I', DRIVE_FIXED, "/mnt/stack"},  // the ext4 mounted over the tmpfs
      {'J', DRIVE_REMOTE, "/net/host"},
      {'K', DRIVE_RAMDISK, "/procedures"},  // not in /proc
      {'L', DRIVE_REMOVABLE, "/run/media/u/USB"},
      {'M', DRIVE_RAMDISK, "/runner"},  // not in /run
      {'N', DRIVE_FIXED, "/srv/pool"},
      {'O', DRIVE_REMOTE, "/srv/share"},
      {'P', DRIVE_RAMDISK, "/system"},  // not in /sys
      {'Q', DRIVE_RAMDISK, "/tmp"},
  };
  // Collected before the size check so that a wrong count prints the whole mapping, not just two
  // numbers.
  std::string listed;
  for (const HostDrive& drive : drives) listed += std::string(1, drive.letter) + "=" + drive.mount.mountPoint + " ";
  // Has to stop the test: the loop below runs over drives and would read past the end of the
  // expected table if there were more drives than rows.
  ASSERT_EQ(drives.size(), std::size(expected)) << listed;
  for (std::size_t i = 0; i < drives.size(); ++i) {
    EXPECT_EQ(drives[i].letter, expected[i].letter) << i;
    EXPECT_EQ(drives[i].type, expected[i].type) << drives[i].letter;
    // An empty expected mount point starts with the terminating zero, which turns the row for A:
    // into "not mounted". The mount point is then not compared.
    EXPECT_EQ(drives[i].mounted, *expected[i].mountPoint != '\0') << drives[i].letter;
    if (drives[i].mounted) {
      EXPECT_EQ(drives[i].mount.mountPoint, expected[i].mountPoint) << drives[i].letter;
    }
  }
  EXPECT_EQ(FindDrive(drives, 'B'), nullptr);
  // Both mounts at /mnt/stack have the same path, so only the file system shows that the upper
  // one, whose parent is mount 40, was picked.
  EXPECT_EQ(FindDrive(drives, 'I')->mount.fileSystem, "ext4");
}

TEST(DriveLetters, InAChrootTheUnlistedRootIsStillDriveC) {
  // Only what lies below the new root is listed; "/" itself is not.
  constexpr const char* kChroot =
      "50 49 0:21 / /proc rw - proc proc rw\n"
      "51 49 8:1 /var/chroot/home /home rw - ext4 /dev/sda1 rw\n"
      "52 49 8:17 / /mnt/usb rw - vfat /dev/sdb1 rw\n";
  ScriptedProbe probe;
  probe.diskOfSource = {{"/dev/sdb1", "sdb"}};
  probe.removable = {"sdb"};
  // Carries the same device numbers as the /home line, 8:1, which is what ties the two together.
  // File system and source are left empty, as no table line supplies them.
  MountEntry root;
  root.major = 8;
  root.minor = 1;
  root.root = "/";
  root.mountPoint = "/";
  probe.unlistedRoot = root;

  const auto drives = MapDriveLetters(ParseMountInfo(kChroot), probe);
  // Three lines and one unlisted root give two drives: /proc is left out and /home falls together
  // with the root.
  ASSERT_EQ(drives.size(), 2u);
  EXPECT_EQ(drives[0].letter, 'C');
  EXPECT_EQ(drives[0].type, DRIVE_FIXED);
  EXPECT_EQ(drives[0].mount.mountPoint, "/");
  EXPECT_EQ(drives[0].mount.fileSystem, "");
  // /home is the root's own file system again: no second letter.
  EXPECT_EQ(drives[1].letter, 'D');
  EXPECT_EQ(drives[1].mount.mountPoint, "/mnt/usb");
}

// fd0 takes A: although its mount point sorts after the root, and the second drive still appears
// as B: without a mount. Two floppy drives and the root make three entries.
TEST(DriveLetters, AMountedFloppyIsDriveAAndTheRootsOwnKindDecidesItsType) {
  ScriptedProbe probe;
  probe.floppies = 2;
  probe.diskOfSource = {{"/dev/fd0", "fd0"}, {"/dev/nvme0n1p2", "nvme0n1"}};
  const auto nfsRoot = MapDriveLetters(ParseMountInfo("1 0 0:40 / / rw - nfs4 srv:/root rw\n"
                                                      "2 1 2:0 / /mnt/floppy rw - vfat /dev/fd0 rw\n"),
                                       probe);
  ASSERT_EQ(nfsRoot.size(), 3u);
  EXPECT_EQ(nfsRoot[0].letter, 'A');
  EXPECT_TRUE(nfsRoot[0].mounted);
  EXPECT_EQ(nfsRoot[0].mount.mountPoint, "/mnt/floppy");
  EXPECT_EQ(nfsRoot[1].letter, 'B');
  EXPECT_FALSE(nfsRoot[1].mounted);
  EXPECT_EQ(nfsRoot[2].letter, 'C');
  EXPECT_EQ(nfsRoot[2].type, DRIVE_REMOTE);

  // Table and probe are temporaries that end with this statement, so the drives checked below must
  // not refer back into either of them.
  const auto ramRoot = MapDriveLetters(ParseMountInfo("1 0 0:2 / / rw - tmpfs none rw\n"), ScriptedProbe{});
  ASSERT_EQ(ramRoot.size(), 1u);
  EXPECT_EQ(ramRoot[0].type, DRIVE_RAMDISK);
}

TEST(DriveLetters, LettersEndAtZ) {
  std::string text = "1 0 8:1 / / rw - ext4 /dev/sda1 rw\n";
  // Each mount has its own device number, so none is dropped as a repeat. The two-character names,
  // a0 to c9, keep byte order equal to counting order; plain numbers would put 10 before 2.
  for (int i = 0; i < 30; ++i)
    text += std::to_string(i + 2) + " 1 0:" + std::to_string(100 + i) + " / /scratch/" +
            static_cast<char>('a' + i / 10) + static_cast<char>('0' + i % 10) + " rw - tmpfs tmpfs rw\n";
  const auto drives = MapDriveLetters(ParseMountInfo(text), ScriptedProbe{});
  // C to Z are 24 letters. The root takes one, leaving 23 for mounts 0 to 22, and mount 22 is
  // named c2. The last seven, c3 to c9, go without a letter.
  ASSERT_EQ(drives.size(), 24u);
  EXPECT_EQ(drives.back().letter, 'Z');
  EXPECT_EQ(drives.back().mount.mountPoint, "/scratch/c2");
}

// Counts what the mapping asks, answering as the scripted probe does.
class CountingProbe final : public DriveProbe {
 public:
  // Keeps a reference, not a copy, so the scripted probe must outlive this one.
  explicit CountingProbe(const ScriptedProbe& probe) : probe_(probe) {}
  // Mutable because the probe's methods are const and still have to count.
  mutable int diskQueries = 0, removableQueries = 0, directoryQueries = 0;

  bool IsDirectory(const std::string& path) const override {
    ++directoryQueries;
    return probe_.IsDirectory(path);
  }
  std::string DiskOf(const MountEntry& mount) const override {
    ++diskQueries;
    return probe_.DiskOf(mount);
  }
  bool IsRemovable(const std::string& disk) const override {
    ++removableQueries;
    return probe_.IsRemovable(disk);
  }
  bool HasFloppy(int number) const override { return probe_.HasFloppy(number); }

 private:
  const ScriptedProbe& probe_;
};

// The binds show folders /v0 to /v999 of device 8:17, whose own root is mounted at /media/disk, so
// they add no drives.
TEST(DriveLetters, EachDeviceIsResolvedOnceHoweverManyMountsShareIt) {
  // A container host: a thousand bind mounts of folders of one removable disk.
  std::string text = "1 0 8:1 / / rw - ext4 /dev/sda1 rw\n2 1 8:17 / /media/disk rw - ext4 /dev/sdb1 rw\n";
  for (int i = 0; i < 1000; ++i)
    text += std::to_string(i + 3) + " 1 8:17 /v" + std::to_string(i) + " /srv/bind" + std::to_string(i) +
            " rw - ext4 /dev/sdb1 rw\n";
  ScriptedProbe scripted;
  scripted.diskOfSource = {{"/dev/sda1", "sda"}, {"/dev/sdb1", "sdb"}};
  scripted.removable = {"sdb"};
  const CountingProbe probe(scripted);
  const auto drives = MapDriveLetters(ParseMountInfo(text), probe);
  ASSERT_EQ(drives.size(), 2u);
  EXPECT_EQ(drives[1].letter, 'D');
  EXPECT_EQ(drives[1].type, DRIVE_REMOVABLE);
  EXPECT_EQ(drives[1].mount.mountPoint, "/media/disk");
  // Two devices, 8:1 and 8:17, stand behind 1002 mounts. Asking per mount would give 1002 here.
  EXPECT_EQ(probe.diskQueries, 2);
  EXPECT_EQ(probe.removableQueries, 2);
  EXPECT_EQ(probe.directoryQueries, 1);  // only the mount that gets the letter
}

// Two of the five lines survive. The others have no fields to read, lack the source after the file
// system type, or have a device number that is not numeric. The last line lacks only its super
// options and its line end, and is kept.
TEST(MountInfo, ParsesOptionalFieldsEscapesAndSkipsBrokenLines) {
  const auto entries = ParseMountInfo(
      "36 35 98:0 /mnt1 /mnt/with\\040blank\\134slash rw,noatime master:1 shared:2 - ext3 /dev/root "
      "rw,errors=continue\n"
      "not a mount line\n"
      "37 35 98:0 / /mnt/cut rw - ext3\n"
      "38 35 x:0 / /mnt/bad rw - ext3 /dev/root rw\n"
      "39 35 0:5 / /mnt/last rw - tmpfs tmpfs");
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0].major, 98u);
  EXPECT_EQ(entries[0].minor, 0u);
  EXPECT_EQ(entries[0].root, "/mnt1");
  // The escapes are octal: 040 is 32, a blank, and 134 is 92, a backslash.
  EXPECT_EQ(entries[0].mountPoint, "/mnt/with blank\\slash");
  EXPECT_EQ(entries[0].fileSystem, "ext3");
  EXPECT_EQ(entries[0].source, "/dev/root");
  EXPECT_EQ(entries[0].superOptions, "rw,errors=continue");
  EXPECT_FALSE(entries[0].ReadOnly());
  EXPECT_EQ(entries[1].mountPoint, "/mnt/last");
  EXPECT_EQ(entries[1].superOptions, "");
}

// A name must match from comma to comma or up to an equals sign. "compress-force" merely starts
// with the name sought, and "remount-ro" is a value that merely ends in it.
TEST(MountInfo, FindsOptionsAloneOrWithAValue) {
  EXPECT_TRUE(HasOption("rw,compress=zstd:3,ssd", "compress"));
  EXPECT_TRUE(HasOption("ro", "ro"));
  EXPECT_FALSE(HasOption("rw,compress-force=zstd", "compress"));
  EXPECT_FALSE(HasOption("rw,errors=remount-ro", "ro"));
  EXPECT_FALSE(HasOption("", "ro"));
}

// The whole shape of the identifier counts, not its first digits: the date also opens with four
// digits and a hyphen, and eight hex digits without the hyphen are no FAT serial.
TEST(DriveVolume, SerialNumbersComeFromTheIdentifierOrAreZero) {
  const std::pair<const char*, DWORD> cases[] = {
      {"1A2B-3C4D", 0x1A2B3C4D},                             // FAT: the serial itself
      {"0123456789ABCDEF", 0x89ABCDEF},                      // NTFS: the low 32 bits
      {"f81d4fae-7dec-11d0-a765-00a0c91e6bf6", 0xF81D4FAE},  // a UUID: its first field
      {"2023-01-01-12-00-00-00", 0},                         // an ISO 9660 date
      {"1A2B3C4D", 0},
      {"zz2B-3C4D", 0},
      {"", 0},
  };
  for (const auto& [identifier, serial] : cases) EXPECT_EQ(SerialFromIdentifier(identifier), serial) << identifier;
}

TEST(DriveVolume, NamesAreDecodedAndFileSystemsNamedInUpperCase) {
  EXPECT_EQ(DecodeDeviceLinkName("My\\x20Disk\\x2fA"), "My Disk/A");
  // An escape cut short after one hex digit stays as it is.
  EXPECT_EQ(DecodeDeviceLinkName("odd\\x2"), "odd\\x2");
  MountEntry mount;
  // The first pair is spelled out to fix the element type for the other two. For a FUSE mount the
  // part after "fuse." is the name reported.
  for (const auto& [kind, name] : {std::pair{"ext4", "EXT4"}, {"fuse.sshfs", "SSHFS"}, {"tmpfs", "TMPFS"}}) {
    mount.fileSystem = kind;
    EXPECT_EQ(ReportedFileSystemName(mount), name);
  }
}

// The text must be exactly three characters long, and a lower-case letter comes back in upper
// case. Anything else, a null pointer included, gives 0.
TEST(DriveRoots, OnlyALetterColonBackslashIsARoot) {
  EXPECT_EQ(DriveLetterOfRoot("C:\\"), 'C');
  EXPECT_EQ(DriveLetterOfRoot("d:\\"), 'D');
  for (const char* notRoot : {"C:", "C:\\x", "1:\\", "", "CC:\\"}) EXPECT_EQ(DriveLetterOfRoot(notRoot), 0) << notRoot;
  EXPECT_EQ(DriveLetterOfRoot(nullptr), 0);
}

}  // namespace
