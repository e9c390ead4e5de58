// Drives on this Linux machine. Letters map to mounted file systems as
// platform/host/drive_letters.h documents: C: is "/", D: to Z: the other
// file systems that hold user data in mount-point order, A: and B: the
// floppy drives where there are any.
//
// What each query reports:
// - Free space: from statvfs of the mount point. A cluster is the file
//   system's fragment size (f_frsize), split into 512-byte sectors (a
//   fragment size that is no multiple of 512 is one sector of that size).
//   Free clusters are those an unprivileged caller may use (f_bavail, the
//   "Available" of df), total clusters all of them (f_blocks). A count above
//   32 bits is capped at 0xFFFFFFFF, as the platform's free-space query caps
//   counts that do not fit its 32-bit fields.
// - Volume: the file-system name in upper case; the label and serial number
//   udev publishes for the block device (empty and 0 where it publishes none,
//   and for file systems on no block device); the longest name the file
//   system accepts; the flags case-sensitive and case-preserving (only
//   case-preserving for the FAT kinds and SMB shares), read-only for a
//   read-only mount, compressed for btrfs mounted with compression. Where
//   the mount table gives no kind for the drive (the root inside a chroot,
//   whose mount is not listed; a mount table that cannot be opened, as when
//   the process is out of file descriptors), the call fails: the platform
//   answers the name, the flags and the longest name in one query of the file
//   system, and fails the whole call when the file system does not answer.
// - Error mode: kept for the process and answered back. Linux never asks
//   the user to insert a disk, so the mode changes nothing else here.
#include <sys/statvfs.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <iterator>
#include <limits>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "platform/answer_places.h"
#include "platform/drives.h"
#include "platform/host/drives/drive_letters.h"
#include "platform/host/drives/drive_services.h"
#include "platform/host/facts/drive_volume.h"
#include "platform/host/host_services.h"

namespace platform {
namespace {

using host::HostDrive;
namespace answers = platform::answers;

constexpr unsigned long kSectorSize = 512;

constexpr std::string_view kCaseInsensitive[] = {"vfat", "msdos", "exfat", "cifs", "smb3", "smbfs"};

DWORD Capped(unsigned long long count) {
  return static_cast<DWORD>(std::min<unsigned long long>(count, std::numeric_limits<DWORD>::max()));
}

void Put(DWORD* out, DWORD value) {
  if (out != nullptr) *out = value;
}

// Whether `name` with its terminating zero fits `capacity` characters; a
// buffer not asked for always fits.
bool Fits(const std::string& name, const char* buffer, DWORD capacity) {
  return buffer == nullptr || name.size() + 1 <= capacity;
}

void Copy(const std::string& name, char* buffer) {
  if (buffer != nullptr) std::memcpy(buffer, name.c_str(), name.size() + 1);
}

DWORD FileSystemFlags(const HostDrive& drive, const struct statvfs& statistics) {
  const std::string_view kind = drive.mount.fileSystem;
  DWORD flags = FS_CASE_IS_PRESERVED;
  if (std::find(std::begin(kCaseInsensitive), std::end(kCaseInsensitive), kind) == std::end(kCaseInsensitive))
    flags |= FS_CASE_SENSITIVE;
  if ((statistics.f_flag & ST_RDONLY) != 0) flags |= FILE_READ_ONLY_VOLUME;
  if (kind == "btrfs" && (host::HasOption(drive.mount.superOptions, "compress") ||
                          host::HasOption(drive.mount.superOptions, "compress-force")))
    flags |= FS_VOL_IS_COMPRESSED;
  return flags;
}

// Where no other source is given, a mount point's statistics come from
// statvfs of it below the root.
host::VolumeStatistics StatisticsBelow(const host::SourceRoot& root) {
  return [root](const std::string& mountPoint, struct statvfs& statistics) {
    return ::statvfs(root.PathOf(mountPoint).c_str(), &statistics) == 0;
  };
}

class HostDriveServices final : public host::RenderingDriveServices {
 public:
  // This machine's.
  HostDriveServices() : probe_(host::MachineDriveProbe()), statistics_(StatisticsBelow(root_)) {}
  // The machine's below `root`.
  HostDriveServices(host::SourceRoot root, host::VolumeStatistics statistics)
      : root_(std::move(root)),
        ownProbe_(host::MachineDriveProbe(root_)),
        probe_(*ownProbe_),
        statistics_(statistics ? std::move(statistics) : StatisticsBelow(root_)) {}

  UINT GetDriveTypeA(const char* rootPath) override {
    const char letter = DriveLetterOfRoot(rootPath);
    if (letter == 0) return DRIVE_NO_ROOT_DIR;
    const auto drives = Drives();
    // The letters, and so each drive's type, are mapped from these.
    constexpr const char* kListing = "/proc/self/mountinfo, /sys/dev/block, /sys/block";
    Render(answers::AnswerPlace(answers::kGetDriveType, answers::kResult), host::AnswerKind::kSource, kListing);
    Render(answers::AnswerPlace(answers::kGetDriveType, answers::kResult, RootOf(letter)), host::AnswerKind::kSource,
           kListing);
    const HostDrive* drive = host::FindDrive(*drives, letter);
    return drive != nullptr ? drive->type : DRIVE_NO_ROOT_DIR;
  }

  BOOL GetDiskFreeSpaceA(const char* rootPath, DWORD* sectorsPerCluster, DWORD* bytesPerSector, DWORD* freeClusters,
                         DWORD* totalClusters) override {
    HostDrive drive;
    struct statvfs statistics {};
    const bool answered = MountedStatistics(rootPath, drive, statistics, [&](const Fact& space) {
      for (const char* field : {answers::kResult, answers::kSectorsPerCluster, answers::kBytesPerSector,
                                answers::kNumberOfFreeClusters, answers::kTotalNumberOfClusters})
        RenderFrom(answers::AnswerPlace(answers::kGetDiskFreeSpace, field, RootOf(drive.letter)), space);
    });
    if (!answered) return 0;
    const unsigned long clusterSize = statistics.f_frsize != 0 ? statistics.f_frsize : statistics.f_bsize;
    if (clusterSize == 0) return 0;
    const unsigned long sectorSize = clusterSize % kSectorSize == 0 ? kSectorSize : clusterSize;
    Put(sectorsPerCluster, Capped(clusterSize / sectorSize));
    Put(bytesPerSector, Capped(sectorSize));
    Put(freeClusters, Capped(statistics.f_bavail));
    Put(totalClusters, Capped(statistics.f_blocks));
    return 1;
  }

  BOOL GetVolumeInformationA(const char* rootPath, char* volumeName, DWORD volumeNameSize, DWORD* serialNumber,
                             DWORD* maximumComponentLength, DWORD* fileSystemFlags, char* fileSystemName,
                             DWORD fileSystemNameSize) override {
    HostDrive drive;
    struct statvfs statistics {};
    if (!MountedStatistics(rootPath, drive, statistics, [](const Fact&) {})) return 0;
    const std::optional<std::string> name = host::ReportedFileSystemName(drive.mount);
    if (!name) {
      RenderKind(drive, Fact::Missing("the mount table gives no kind of file system for " + drive.mount.mountPoint +
                                      " (a chroot's root, or a table that could not be read)"));
      return 0;
    }
    const host::VolumeIdentity identity = host::IdentifyVolume(drive.mount, root_);
    RenderVolume(drive, identity);
    if (!Fits(identity.label, volumeName, volumeNameSize) || !Fits(*name, fileSystemName, fileSystemNameSize)) return 0;
    Copy(identity.label, volumeName);
    Copy(*name, fileSystemName);
    Put(serialNumber, identity.serial);
    Put(maximumComponentLength, Capped(statistics.f_namemax));
    Put(fileSystemFlags, FileSystemFlags(drive, statistics));
    return 1;
  }

  UINT SetErrorMode(UINT mode) override { return errorMode_.exchange(mode); }

 private:
  // This machine's drives as the kernel's mount table stands, mapped once
  // per change of it; another root's, mapped afresh for every query.
  std::shared_ptr<const std::vector<HostDrive>> Drives() const {
    if (ownProbe_ == nullptr) return host::SharedHostDrives();
    return std::make_shared<const std::vector<HostDrive>>(host::CurrentHostDrives(root_, probe_));
  }

  using Fact = host::Fact<std::string>;

  // A drive's root as the answers' places name it, "C:\".
  static std::string RootOf(char letter) { return std::string(1, letter) + ":\\"; }

  // The volume query's answers that tell the file system's kind.
  void RenderKind(const HostDrive& drive, const Fact& kind) const {
    for (const char* field : {answers::kFileSystemFlags, answers::kFileSystemNameBuffer})
      RenderFrom(answers::AnswerPlace(answers::kGetVolumeInformation, field, RootOf(drive.letter)), kind);
  }

  // Where the file system's kind, the label and the serial number came
  // from, or why there are none.
  void RenderVolume(const HostDrive& drive, const host::VolumeIdentity& identity) const {
    const std::string& source = drive.mount.source;
    RenderKind(drive, Fact::Found(drive.mount.fileSystem, "/proc/self/mountinfo: " + drive.mount.fileSystem + " at " +
                                                              drive.mount.mountPoint + ", from " + source));
    const auto place = [&](const char* field) {
      return answers::AnswerPlace(answers::kGetVolumeInformation, field, RootOf(drive.letter));
    };
    RenderFrom(place(answers::kVolumeNameBuffer),
               !identity.label.empty() ? Fact::Found(identity.label, "/dev/disk/by-label, for " + source)
                                       : Fact::Missing("no link in /dev/disk/by-label leads to " + source));
    RenderFrom(place(answers::kVolumeSerialNumber),
               identity.serial != 0
                   ? Fact::Found(std::to_string(identity.serial), "/dev/disk/by-uuid, for " + source)
                   : Fact::Missing("no link in /dev/disk/by-uuid of a known form leads to " + source));
  }

  // The mounted drive of a root, with its file system's statistics; where
  // the file system was asked, `render` is given where its statistics came
  // from, or why there are none.
  template <typename RenderSpace>
  bool MountedStatistics(const char* rootPath, HostDrive& drive, struct statvfs& statistics,
                         RenderSpace render) const {
    const char letter = DriveLetterOfRoot(rootPath);
    if (letter == 0) return false;
    const auto drives = Drives();
    const HostDrive* found = host::FindDrive(*drives, letter);
    if (found == nullptr || !found->mounted) return false;  // no drive, or a floppy drive without a disk
    drive = *found;
    const bool answered = statistics_(drive.mount.mountPoint, statistics);
    render(answered ? Fact::Found(drive.mount.mountPoint, "statvfs of " + drive.mount.mountPoint)
                    : Fact::Missing("statvfs of " + drive.mount.mountPoint + " gives nothing"));
    return answered;
  }

  host::SourceRoot root_;
  std::unique_ptr<host::DriveProbe> ownProbe_;
  const host::DriveProbe& probe_;
  host::VolumeStatistics statistics_;
  std::atomic<UINT> errorMode_{0};
};

}  // namespace

DriveServices& HostDrives() { return host::HostDriveServicesOfThisMachine(); }

namespace host {

RenderingDriveServices& HostDriveServicesOfThisMachine() {
  static HostDriveServices services;
  return services;
}

std::unique_ptr<RenderingDriveServices> MakeHostDriveServices(SourceRoot root, VolumeStatistics statistics) {
  return std::make_unique<HostDriveServices>(std::move(root), std::move(statistics));
}

}  // namespace host

}  // namespace platform
