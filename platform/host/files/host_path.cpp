/*
 * Maps a platform path to a Linux path by replacing its drive letter with a mount point. The
 * one-argument form fetches the current drives and passes them to the other, which does the
 * conversion.
 */
#include "platform/host/files/host_path.h"

#include <algorithm>

#include "platform/encoding/ascii.h"

namespace platform::host {
namespace {

bool IsLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }


}  // namespace

std::optional<std::string> HostPathOf(std::string_view path, const std::vector<HostDrive>& drives) {
  std::string converted(path);
  std::replace(converted.begin(), converted.end(), '\\', '/');
  // Tested after the replacement, so UNC paths written with either kind of slash are caught.
  if (converted.starts_with("//")) return std::nullopt;

  const bool hasDrive = converted.size() >= 2 && converted[1] == ':' && IsLetter(converted[0]);
  if (!hasDrive) return converted;

  const char letter = AsciiUpper(converted[0]);
  std::string mountPoint = "/";
  // C needs no entry in the list, which may therefore be empty for it.
  if (letter != 'C') {
    const HostDrive* drive = FindDrive(drives, letter);
    if (drive == nullptr || !drive->mounted) return std::nullopt;
    mountPoint = drive->mount.mountPoint;
  }
  // "C:", "C:\" and "C:BDE" all start at the root of the drive.
  std::string rest = converted.substr(2);
  if (rest.starts_with('/')) rest.erase(0, 1);
  if (rest.empty()) return mountPoint;
  // With D mounted at "/mnt/d", "d:\BDE\A.DLL" becomes "/mnt/d/BDE/A.DLL"; a mount point of "/"
  // gets no second slash.
  return mountPoint.ends_with('/') ? mountPoint + rest : mountPoint + "/" + rest;
}

std::optional<std::string> HostPathOf(std::string_view path) {
  const bool hasOtherDrive = path.size() >= 2 && path[1] == ':' && IsLetter(path[0]) && AsciiUpper(path[0]) != 'C';
  // Only a letter other than C needs the mount table read.
  return HostPathOf(path, hasOtherDrive ? CurrentHostDrives() : std::vector<HostDrive>{});
}

}  // namespace platform::host
