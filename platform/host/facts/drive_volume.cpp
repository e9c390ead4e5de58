#include "platform/host/facts/drive_volume.h"

#include <dirent.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

#include "platform/encoding/ascii.h"
#include "platform/host/facts/fact_text.h"

namespace platform::host {
namespace {

// The device number of the block device a mount comes from.
std::optional<dev_t> SourceDevice(const MountEntry& mount, const SourceRoot& root) {
  struct stat info {};
  if (mount.source.compare(0, 5, "/dev/") == 0 && ::stat(root.PathOf(mount.source).c_str(), &info) == 0 &&
      S_ISBLK(info.st_mode))
    return info.st_rdev;
  if (mount.major != 0) return makedev(mount.major, mount.minor);
  return std::nullopt;
}

// The decoded name of the first link in `folder` that leads to `device`, if any.
std::optional<std::string> LinkTo(const std::string& folder, dev_t device) {
  DIR* directory = ::opendir(folder.c_str());
  if (directory == nullptr) return std::nullopt;
  std::optional<std::string> found;
  while (const dirent* entry = ::readdir(directory)) {
    const std::string name = entry->d_name;
    if (name == "." || name == "..") continue;
    struct stat info {};
    if (::stat((folder + "/" + name).c_str(), &info) == 0 && S_ISBLK(info.st_mode) &&
        info.st_rdev == device) {
      found = DecodeDeviceLinkName(name);
      break;
    }
  }
  ::closedir(directory);
  return found;
}

}  // namespace

std::string DecodeDeviceLinkName(std::string_view name) {
  std::string text;
  for (std::size_t i = 0; i < name.size(); ++i) {
    if (name[i] == '\\' && i + 3 < name.size() && name[i + 1] == 'x' && HexDigitValue(name[i + 2]) >= 0 &&
        HexDigitValue(name[i + 3]) >= 0) {
      text += static_cast<char>(HexDigitValue(name[i + 2]) * 16 + HexDigitValue(name[i + 3]));
      i += 3;
    } else {
      text += name[i];
    }
  }
  return text;
}

DWORD SerialFromIdentifier(std::string_view identifier) {
  std::string digits;
  for (const char c : identifier) {
    if (c == '-') continue;
    if (HexDigitValue(c) < 0) return 0;
    digits += c;
  }
  std::string_view serial;
  if (digits.size() == 8 && identifier.size() == 9 && identifier[4] == '-') {
    serial = digits;  // FAT
  } else if (digits.size() == 16 && identifier.size() == 16) {
    serial = std::string_view(digits).substr(8);  // NTFS: the low half
  } else if (digits.size() == 32 && identifier.size() == 36) {
    serial = std::string_view(digits).substr(0, 8);  // UUID: the first field
  } else {
    return 0;
  }
  DWORD value = 0;
  for (const char c : serial) value = value * 16 + static_cast<DWORD>(HexDigitValue(c));
  return value;
}

VolumeIdentity IdentifyVolume(const MountEntry& mount, const SourceRoot& root) {
  VolumeIdentity identity;
  const std::optional<dev_t> device = SourceDevice(mount, root);
  if (!device) return identity;
  // A label with a control character once decoded is no label a volume
  // holds: none.
  if (auto label = LinkTo(root.PathOf("/dev/disk/by-label"), *device); label && IsPlainText(*label))
    identity.label = std::move(*label);
  if (auto uuid = LinkTo(root.PathOf("/dev/disk/by-uuid"), *device)) identity.serial = SerialFromIdentifier(*uuid);
  return identity;
}

std::optional<std::string> ReportedFileSystemName(const MountEntry& mount) {
  std::string_view kind = mount.fileSystem;
  // No file system's name holds a control character; one decoded from the
  // mount table's escapes that does is no name.
  if (kind.empty() || !IsPlainText(kind)) return std::nullopt;
  if (kind.substr(0, 5) == "fuse." && kind.size() > 5) kind.remove_prefix(5);
  std::string name;
  // In ASCII, whatever the locale: a Turkish one would make "iso9660" "\xDDSO9660".
  for (const char c : kind) name += AsciiUpper(c);
  return name;
}

}  // namespace platform::host
