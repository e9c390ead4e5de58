// Drive letters for the file systems of this Linux machine.
//
// The mapping, fixed and stable:
// - C: is the root file system "/", whatever its kind (a container's overlay
//   root included, which counts as a fixed disk), also where "/" is not a
//   mount point of its own (a chroot).
// - D: to Z: are the other mounted file systems that hold user data, ordered
//   by mount point (byte order), one letter per file system:
//   * block-device file systems (and the pooled kinds zfs, btrfs, bcachefs),
//     fixed or removable as the disk's sysfs "removable" flag says; CD-ROM
//     for sr devices and for iso9660/udf, a mounted disc image included;
//   * network shares (nfs, cifs/smb3, 9p, virtiofs, sshfs, rclone, ...): remote;
//   * tmpfs and ramfs mounted read-write: RAM disks (a /tmp on tmpfs is one);
//   never pseudo file systems (proc, sysfs, cgroup, devpts, mqueue, debugfs,
//   securityfs, overlay below the root, squashfs images, other FUSE helpers),
//   never anything mounted in the system's own trees (/proc, /sys, /dev,
//   /run except /run/media, /boot, container storage), never a bind mount of
//   a single file, and never a mount hidden by a later one at the same point.
//   A file system mounted at several points gets the letter of the mount of
//   its own root, or else of its first mount point; the root's file system
//   gets no second letter. Mounts beyond Z get none.
// - A: and B: are the floppy drives fd0 and fd1 where the machine has them,
//   with or without a disk; otherwise they stay free.
// The table follows the mounts as they are at each call; this machine's is
// mapped again only when its mount table has changed.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/host/facts/mount_table.h"
#include "platform/win32_types.h"

namespace platform::host {

// What the mapping asks of the machine beyond the mount table.
class DriveProbe {
 public:
  virtual ~DriveProbe() = default;
  virtual bool IsDirectory(const std::string& path) const = 0;
  // The kernel name of the whole disk that holds the mount's file system
  // ("sda" for /dev/sda1, "sr0", "loop3"); empty when it lives on no block device.
  virtual std::string DiskOf(const MountEntry& mount) const = 0;
  // The disk reports removable media.
  virtual bool IsRemovable(const std::string& disk) const = 0;
  // The machine has the floppy drive fd<number>.
  virtual bool HasFloppy(int number) const = 0;
  // The file system of "/" where no mount is listed at "/" (inside a chroot,
  // the mount table shows only what lies below the new root): its device
  // number, with no kind, since the mount table is the only source for it.
  virtual std::optional<MountEntry> UnlistedRoot() const { return std::nullopt; }
};

// The probe that asks this machine: stat, /sys/dev/block and /sys/block.
const DriveProbe& MachineDriveProbe();
// The same below another source root: paths of the machine are read there.
std::unique_ptr<DriveProbe> MachineDriveProbe(SourceRoot root);

struct HostDrive {
  char letter = 0;
  UINT type = 0;         // a DRIVE_* code
  bool mounted = false;  // false only for a floppy drive without a disk
  MountEntry mount;      // the file system behind the letter, when mounted
  std::string disk;      // its disk's kernel name, when it has one
};

// The drives in letter order. The probe is asked once per device and disk,
// however many mounts share them.
std::vector<HostDrive> MapDriveLetters(const std::vector<MountEntry>& mounts, const DriveProbe& probe);

// The drives of this machine now. The mapping is kept while the kernel
// reports no change to the process's mount table, so the queries of a
// snapshot (and every later one) map the drives once, however many mounts
// there are, and still see every mount made or removed in between.
std::shared_ptr<const std::vector<HostDrive>> SharedHostDrives();
std::vector<HostDrive> CurrentHostDrives();
// The drives of the machine below `root`, mapped afresh.
std::vector<HostDrive> CurrentHostDrives(const SourceRoot& root, const DriveProbe& probe);

// The drive with that upper-case letter, or null.
const HostDrive* FindDrive(const std::vector<HostDrive>& drives, char letter);

}  // namespace platform::host
