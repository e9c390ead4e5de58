#include "platform/host/drives/drive_letters.h"

#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <iterator>
#include <map>
#include <set>
#include <string_view>
#include <utility>

#include "platform/drives.h"

namespace platform::host {
namespace {

// What a mounted file system is, as far as drive letters go.
enum class Nature { kNone, kDisk, kOptical, kNetwork, kRam };

constexpr std::string_view kPseudoFileSystems[] = {
    "proc",      "sysfs",     "devtmpfs", "devpts",      "cgroup",   "cgroup2", "cpuset",
    "mqueue",    "debugfs",   "tracefs",  "securityfs",  "pstore",   "bpf",     "configfs",
    "fusectl",   "hugetlbfs", "autofs",   "binfmt_misc", "efivarfs", "nsfs",    "rpc_pipefs",
    "selinuxfs", "nfsd",      "overlay",  "squashfs",    "rootfs",   "devfs",   "usbfs"};

constexpr std::string_view kNetworkFileSystems[] = {"nfs", "nfs4", "cifs", "smb3",   "smbfs", "ncpfs",    "ncp",
                                                    "9p",  "afs",  "ceph", "lustre", "gpfs",  "virtiofs", "glusterfs"};
// FUSE file systems that reach another machine; other FUSE file systems are
// helpers (portals, image mounts) and hold no user data of their own.
constexpr std::string_view kNetworkFuseFileSystems[] = {"sshfs",     "rclone",  "s3fs",      "glusterfs", "davfs",
                                                        "curlftpfs", "gcsfuse", "ceph-fuse", "cifs",      "smbnetfs"};

// File systems whose source is a pool rather than one device.
constexpr std::string_view kPooledFileSystems[] = {"zfs", "btrfs", "bcachefs"};

// The system's own trees: what is mounted there serves the system, not the user.
constexpr std::string_view kSystemTrees[] = {
    "/proc", "/sys", "/dev", "/run", "/var/run", "/boot", "/var/lib/docker", "/var/lib/containers", "/snap"};
// Removable media mounted for the user below a system tree.
constexpr std::string_view kUserMediaTree = "/run/media";

template <std::size_t N>
bool Listed(const std::string_view (&list)[N], std::string_view name) {
  return std::find(std::begin(list), std::end(list), name) != std::end(list);
}

bool Within(std::string_view path, std::string_view tree) {
  return path == tree || (path.size() > tree.size() && path.substr(0, tree.size()) == tree && path[tree.size()] == '/');
}

bool InSystemTree(std::string_view mountPoint) {
  if (Within(mountPoint, kUserMediaTree)) return false;
  return std::any_of(std::begin(kSystemTrees), std::end(kSystemTrees),
                     [&](std::string_view tree) { return Within(mountPoint, tree); });
}

bool IsFloppy(const std::string& disk) { return disk.size() == 3 && disk.compare(0, 2, "fd") == 0; }

Nature NatureOf(const MountEntry& mount, const std::string& disk) {
  const std::string_view kind = mount.fileSystem;
  if (Listed(kPseudoFileSystems, kind)) return Nature::kNone;
  if (Listed(kNetworkFileSystems, kind)) return Nature::kNetwork;
  if (kind.substr(0, 5) == "fuse.")
    return Listed(kNetworkFuseFileSystems, kind.substr(5)) ? Nature::kNetwork : Nature::kNone;
  if (kind == "tmpfs" || kind == "ramfs") return mount.ReadOnly() ? Nature::kNone : Nature::kRam;
  if (kind == "iso9660" || kind == "udf") return Nature::kOptical;
  if (disk.compare(0, 2, "sr") == 0) return Nature::kOptical;
  if (!disk.empty() || Listed(kPooledFileSystems, kind)) return Nature::kDisk;
  return Nature::kNone;
}

UINT TypeOf(Nature nature, const std::string& disk, const DriveProbe& probe) {
  switch (nature) {
    case Nature::kDisk:
      return !disk.empty() && probe.IsRemovable(disk) ? DRIVE_REMOVABLE : DRIVE_FIXED;
    case Nature::kOptical:
      return DRIVE_CDROM;
    case Nature::kNetwork:
      return DRIVE_REMOTE;
    case Nature::kRam:
      return DRIVE_RAMDISK;
    case Nature::kNone:
      break;
  }
  return DRIVE_UNKNOWN;
}

// The entries visible at their mount points: a later mount at the same
// point hides the earlier one.
std::vector<const MountEntry*> VisibleMounts(const std::vector<MountEntry>& mounts) {
  std::map<std::string_view, const MountEntry*> last;
  for (const MountEntry& mount : mounts) last[mount.mountPoint] = &mount;
  std::vector<const MountEntry*> visible;
  for (const MountEntry& mount : mounts)
    if (last[mount.mountPoint] == &mount) visible.push_back(&mount);
  return visible;
}

HostDrive MountedDrive(char letter, UINT type, const MountEntry& mount, std::string disk) {
  HostDrive drive;
  drive.letter = letter;
  drive.type = type;
  drive.mounted = true;
  drive.mount = mount;
  drive.disk = std::move(disk);
  return drive;
}

class MachineProbe final : public DriveProbe {
 public:
  explicit MachineProbe(SourceRoot root) : root_(std::move(root)) {}

  bool IsDirectory(const std::string& path) const override {
    struct stat info {};
    return ::stat(root_.PathOf(path).c_str(), &info) == 0 && S_ISDIR(info.st_mode);
  }

  std::string DiskOf(const MountEntry& mount) const override {
    // The device the file system was mounted from; failing that (the node
    // may be missing in a container, or the kind uses anonymous device
    // numbers), the device number the kernel lists for the mount.
    unsigned major = mount.major, minor = mount.minor;
    struct stat info {};
    if (mount.source.compare(0, 5, "/dev/") == 0 && ::stat(root_.PathOf(mount.source).c_str(), &info) == 0 &&
        S_ISBLK(info.st_mode)) {
      major = ::major(info.st_rdev);
      minor = ::minor(info.st_rdev);
    }
    if (major == 0) return {};
    const std::string node = root_.PathOf("/sys/dev/block/" + std::to_string(major) + ":" + std::to_string(minor));
    char resolved[PATH_MAX];
    if (::realpath(node.c_str(), resolved) == nullptr) return {};
    std::string device(resolved);
    // A partition's directory sits inside its disk's.
    if (::access((device + "/partition").c_str(), F_OK) == 0) device.erase(device.rfind('/'));
    return device.substr(device.rfind('/') + 1);
  }

  bool IsRemovable(const std::string& disk) const override {
    return root_.ReadLine("/sys/block/" + disk + "/removable") == "1";
  }

  bool HasFloppy(int number) const override { return root_.Exists("/sys/block/fd" + std::to_string(number)); }

  std::optional<MountEntry> UnlistedRoot() const override {
    struct stat info {};
    if (::stat(root_.PathOf("/").c_str(), &info) != 0) return std::nullopt;
    MountEntry root;
    root.major = ::major(info.st_dev);
    root.minor = ::minor(info.st_dev);
    root.root = "/";
    root.mountPoint = "/";
    return root;
  }

 private:
  SourceRoot root_;
};

}  // namespace

const DriveProbe& MachineDriveProbe() {
  static const MachineProbe probe{SourceRoot()};
  return probe;
}

std::unique_ptr<DriveProbe> MachineDriveProbe(SourceRoot root) { return std::make_unique<MachineProbe>(std::move(root)); }

std::vector<HostDrive> MapDriveLetters(const std::vector<MountEntry>& mounts, const DriveProbe& probe) {
  std::vector<HostDrive> drives;
  const std::vector<const MountEntry*> visible = VisibleMounts(mounts);

  // A: and B:, the floppy drives, with the disk mounted from each if any.
  for (int number = 0; number < 2; ++number) {
    if (!probe.HasFloppy(number)) continue;
    HostDrive floppy;
    floppy.letter = static_cast<char>('A' + number);
    floppy.type = DRIVE_REMOVABLE;
    floppy.disk = "fd" + std::to_string(number);
    for (const MountEntry* mount : visible) {
      if (mount->mountPoint != "/" && probe.DiskOf(*mount) == floppy.disk) {
        floppy = MountedDrive(floppy.letter, DRIVE_REMOVABLE, *mount, floppy.disk);
        break;
      }
    }
    drives.push_back(std::move(floppy));
  }

  // C:, the root.
  const MountEntry* root = nullptr;
  for (const MountEntry* mount : visible)
    if (mount->mountPoint == "/") root = mount;
  const std::optional<MountEntry> unlisted = root == nullptr ? probe.UnlistedRoot() : std::nullopt;
  if (unlisted) root = &*unlisted;
  std::set<std::pair<unsigned, unsigned>> lettered;
  if (root != nullptr) {
    std::string disk = probe.DiskOf(*root);
    const UINT type = TypeOf(NatureOf(*root, disk), disk, probe);
    drives.push_back(MountedDrive('C', type == DRIVE_UNKNOWN ? DRIVE_FIXED : type, *root, std::move(disk)));
    lettered.insert({root->major, root->minor});
  }

  // D: onwards.
  struct Candidate {
    const MountEntry* mount;
    std::string disk;
    UINT type;
  };
  std::vector<Candidate> candidates;
  for (const MountEntry* mount : visible) {
    if (mount == root || InSystemTree(mount->mountPoint)) continue;
    std::string disk = probe.DiskOf(*mount);
    if (IsFloppy(disk)) continue;
    const Nature nature = NatureOf(*mount, disk);
    if (nature == Nature::kNone) continue;
    // A share may be unreachable: its mount point is not touched here.
    if (nature != Nature::kNetwork && !probe.IsDirectory(mount->mountPoint)) continue;
    candidates.push_back({mount, disk, TypeOf(nature, disk, probe)});
  }
  // One letter per file system: the mount of its own root first, then by mount point.
  std::stable_sort(candidates.begin(), candidates.end(), [](const Candidate& a, const Candidate& b) {
    const bool aWhole = a.mount->root == "/", bWhole = b.mount->root == "/";
    if (aWhole != bWhole) return aWhole;
    return a.mount->mountPoint < b.mount->mountPoint;
  });
  std::vector<Candidate> chosen;
  for (Candidate& candidate : candidates)
    if (lettered.insert({candidate.mount->major, candidate.mount->minor}).second)
      chosen.push_back(std::move(candidate));
  std::sort(chosen.begin(), chosen.end(),
            [](const Candidate& a, const Candidate& b) { return a.mount->mountPoint < b.mount->mountPoint; });
  char letter = 'D';
  for (Candidate& candidate : chosen) {
    if (letter > 'Z') break;
    drives.push_back(MountedDrive(letter++, candidate.type, *candidate.mount, std::move(candidate.disk)));
  }
  return drives;
}

std::vector<HostDrive> CurrentHostDrives() { return CurrentHostDrives(SourceRoot(), MachineDriveProbe()); }

std::vector<HostDrive> CurrentHostDrives(const SourceRoot& root, const DriveProbe& probe) {
  return MapDriveLetters(ReadMountTable(root), probe);
}

const HostDrive* FindDrive(const std::vector<HostDrive>& drives, char letter) {
  for (const HostDrive& drive : drives)
    if (drive.letter == letter) return &drive;
  return nullptr;
}

}  // namespace platform::host
