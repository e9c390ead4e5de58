// The volume facts of a drive that Linux keeps outside the file system's
// statistics: the label and serial number udev publishes for block devices,
// and the file-system name as the drive reports it.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/host/facts/mount_table.h"
#include "platform/win32_types.h"

namespace platform::host {

struct VolumeIdentity {
  std::string label;  // empty where the volume has none or none is published
  DWORD serial = 0;   // 0 where the volume has no identifier of a known form
};

// The label and serial of the block device a mount comes from, from the
// /dev/disk/by-label and /dev/disk/by-uuid links. A file system on no block
// device (tmpfs, a network share) and a machine without those links (a
// container without udev) give an empty label and serial 0: nothing is made up.
VolumeIdentity IdentifyVolume(const MountEntry& mount, const SourceRoot& root = SourceRoot());

// The 32-bit serial number in a file-system identifier as udev writes it:
// "1A2B-3C4D" (FAT) is that number; sixteen hex digits (NTFS, a 64-bit
// serial) give its low 32 bits, as the platform reports them; a UUID gives
// its first 32 bits. Anything else gives 0.
DWORD SerialFromIdentifier(std::string_view identifier);

// A link name under /dev/disk with udev's \xHH escapes decoded.
std::string DecodeDeviceLinkName(std::string_view name);

// The file-system name a drive reports: Linux's name in upper case
// ("EXT4", "TMPFS", "NFS4"), a FUSE file system by its own name ("SSHFS").
// Nothing where the mount table gave no kind (the root in a chroot, or a
// mount table that could not be read).
std::optional<std::string> ReportedFileSystemName(const MountEntry& mount);

}  // namespace platform::host
