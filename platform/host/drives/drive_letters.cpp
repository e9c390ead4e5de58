#include "platform/host/drives/drive_letters.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>

#include <algorithm>
#include <climits>
#include <iterator>
#include <map>
#include <mutex>
#include <set>
#include <string_view>
#include <tuple>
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

namespace {

// The probe's answers for one mapping, each asked once: a thousand bind
// mounts of one disk resolve its device once, not a thousand times.
class RememberingProbe final : public DriveProbe {
 public:
  explicit RememberingProbe(const DriveProbe& probe) : probe_(probe) {}

  bool IsDirectory(const std::string& path) const override { return probe_.IsDirectory(path); }

  std::string DiskOf(const MountEntry& mount) const override {
    // The disk follows from the device the file system was mounted from
    // and the device number the kernel lists; nothing else of the entry.
    auto [at, added] = disks_.try_emplace(DeviceKey{mount.source, mount.major, mount.minor});
    if (added) at->second = probe_.DiskOf(mount);
    return at->second;
  }

  bool IsRemovable(const std::string& disk) const override {
    auto [at, added] = removable_.try_emplace(disk, false);
    if (added) at->second = probe_.IsRemovable(disk);
    return at->second;
  }

  bool HasFloppy(int number) const override { return probe_.HasFloppy(number); }
  std::optional<MountEntry> UnlistedRoot() const override { return probe_.UnlistedRoot(); }

 private:
  using DeviceKey = std::tuple<std::string, unsigned, unsigned>;
  const DriveProbe& probe_;
  mutable std::map<DeviceKey, std::string> disks_;
  mutable std::map<std::string, bool, std::less<>> removable_;
};

// A: and B:, the floppy drives, with the disk mounted from each if any.
void AddFloppyDrives(const std::vector<const MountEntry*>& visible, const DriveProbe& probe,
                     std::vector<HostDrive>& drives) {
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
}

// C:, the root, whatever its kind; null when there is none. `unlisted`
// holds the root the probe found where the mount table lists none.
const MountEntry* AddRootDrive(const std::vector<const MountEntry*>& visible, const DriveProbe& probe,
                               std::optional<MountEntry>& unlisted, std::vector<HostDrive>& drives) {
  const MountEntry* root = nullptr;
  for (const MountEntry* mount : visible)
    if (mount->mountPoint == "/") root = mount;
  if (root == nullptr) {
    unlisted = probe.UnlistedRoot();
    if (unlisted) root = &*unlisted;
  }
  if (root != nullptr) {
    std::string disk = probe.DiskOf(*root);
    const UINT type = TypeOf(NatureOf(*root, disk), disk, probe);
    drives.push_back(MountedDrive('C', type == DRIVE_UNKNOWN ? DRIVE_FIXED : type, *root, std::move(disk)));
  }
  return root;
}

// D: onwards: the mounts that hold user data, one letter per file system
// (the mount of its own root first, then by mount point), in mount-point
// order, while letters last.
void AddOtherDrives(const std::vector<const MountEntry*>& visible, const MountEntry* root, const DriveProbe& probe,
                    std::vector<HostDrive>& drives) {
  struct Candidate {
    const MountEntry* mount;
    std::string disk;
    UINT type;
    bool directoryNeeded;  // a mount point that must be a directory to count (all but shares)
  };
  std::vector<Candidate> candidates;
  for (const MountEntry* mount : visible) {
    if (mount == root || InSystemTree(mount->mountPoint)) continue;
    std::string disk = probe.DiskOf(*mount);
    if (IsFloppy(disk)) continue;
    const Nature nature = NatureOf(*mount, disk);
    if (nature == Nature::kNone) continue;
    const UINT type = TypeOf(nature, disk, probe);
    // A share may be unreachable: its mount point is not touched here.
    candidates.push_back({mount, std::move(disk), type, nature != Nature::kNetwork});
  }
  std::stable_sort(candidates.begin(), candidates.end(), [](const Candidate& a, const Candidate& b) {
    const bool aWhole = a.mount->root == "/", bWhole = b.mount->root == "/";
    if (aWhole != bWhole) return aWhole;
    return a.mount->mountPoint < b.mount->mountPoint;
  });
  std::set<std::pair<unsigned, unsigned>> lettered;
  if (root != nullptr) lettered.insert({root->major, root->minor});
  std::vector<Candidate> chosen;
  for (Candidate& candidate : candidates) {
    const std::pair<unsigned, unsigned> device{candidate.mount->major, candidate.mount->minor};
    // A mount point that is no directory (a bind mount of a file) does not
    // count: the next mount of its file system may take the letter. It is
    // looked at only for a file system still without one.
    if (lettered.count(device) != 0) continue;
    if (candidate.directoryNeeded && !probe.IsDirectory(candidate.mount->mountPoint)) continue;
    lettered.insert(device);
    chosen.push_back(std::move(candidate));
  }
  std::sort(chosen.begin(), chosen.end(),
            [](const Candidate& a, const Candidate& b) { return a.mount->mountPoint < b.mount->mountPoint; });
  char letter = 'D';
  for (Candidate& candidate : chosen) {
    if (letter > 'Z') break;
    drives.push_back(MountedDrive(letter++, candidate.type, *candidate.mount, std::move(candidate.disk)));
  }
}

// Tells whether this process's mount table has changed since the last
// call. The kernel flags every change (mount, unmount, remount, a move) to
// a reader of /proc/self/mountinfo as an exceptional condition of its
// descriptor, so one poll answers it; a change of mount namespace shows as
// another namespace identity. Where the descriptor cannot be opened, every
// call counts as a change.
class MountTableWatch {
 public:
  ~MountTableWatch() {
    if (fd_ >= 0) ::close(fd_);
  }

  bool Changed() {
    struct stat space {};
    const bool known = ::stat("/proc/self/ns/mnt", &space) == 0;
    // A child after fork shares the descriptor, and a poll in one would take
    // the other's news: each process watches on a descriptor of its own.
    const pid_t process = ::getpid();
    if (fd_ < 0 || !known || space.st_ino != namespace_ || space.st_dev != namespaceDevice_ || process != owner_) {
      if (fd_ >= 0) ::close(fd_);
      fd_ = ::open("/proc/self/mountinfo", O_RDONLY | O_CLOEXEC);
      owner_ = process;
      namespace_ = known ? space.st_ino : 0;
      namespaceDevice_ = known ? space.st_dev : 0;
      return true;
    }
    pollfd watch{fd_, POLLPRI, 0};
    int ready;
    do {
      ready = ::poll(&watch, 1, 0);
    } while (ready < 0 && errno == EINTR);
    return ready != 0 && (ready < 0 || (watch.revents & (POLLPRI | POLLERR | POLLNVAL)) != 0);
  }

  // Whether the mount table could be opened now: the watch's descriptor is
  // open and the process has a descriptor to spare.
  bool CouldOpen() const {
    if (fd_ < 0) return false;
    const int spare = ::fcntl(fd_, F_DUPFD_CLOEXEC, 0);
    if (spare < 0) return false;
    ::close(spare);
    return true;
  }

 private:
  int fd_ = -1;
  pid_t owner_ = 0;
  ino_t namespace_ = 0;
  dev_t namespaceDevice_ = 0;
};

}  // namespace

std::vector<HostDrive> MapDriveLetters(const std::vector<MountEntry>& mounts, const DriveProbe& probe) {
  const RememberingProbe remembering(probe);
  const std::vector<const MountEntry*> visible = VisibleMounts(mounts);
  std::vector<HostDrive> drives;
  AddFloppyDrives(visible, remembering, drives);
  std::optional<MountEntry> unlisted;
  const MountEntry* root = AddRootDrive(visible, remembering, unlisted, drives);
  AddOtherDrives(visible, root, remembering, drives);
  return drives;
}

std::shared_ptr<const std::vector<HostDrive>> SharedHostDrives() {
  static std::mutex guard;
  static MountTableWatch watch;
  static std::shared_ptr<const std::vector<HostDrive>> drives;
  const std::lock_guard lock(guard);
  const bool changed = watch.Changed();
  // A process that could not open its mount table now (out of
  // descriptors) gets the drives of none, as it would without the watch.
  if (!watch.CouldOpen()) return std::make_shared<const std::vector<HostDrive>>(MapDriveLetters({}, MachineDriveProbe()));
  if (changed || drives == nullptr)
    drives = std::make_shared<const std::vector<HostDrive>>(
        MapDriveLetters(ReadMountTable(SourceRoot()), MachineDriveProbe()));
  return drives;
}

std::vector<HostDrive> CurrentHostDrives() { return *SharedHostDrives(); }

std::vector<HostDrive> CurrentHostDrives(const SourceRoot& root, const DriveProbe& probe) {
  return MapDriveLetters(ReadMountTable(root), probe);
}

const HostDrive* FindDrive(const std::vector<HostDrive>& drives, char letter) {
  for (const HostDrive& drive : drives)
    if (drive.letter == letter) return &drive;
  return nullptr;
}

}  // namespace platform::host
