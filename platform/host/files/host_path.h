// Platform file paths on this machine.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/host/drives/drive_letters.h"

namespace platform::host {

// The Linux path of a path as the component passes it (for example
// "C:\BDE\IDAPI32.DLL"). Backslashes become slashes, and a drive letter
// stands for the mount point the drive mapping gives it: C: is the root file
// system, so "C:\BDE\IDAPI32.DLL" is "/BDE/IDAPI32.DLL". A letter without a
// mounted file system and UNC paths ("\\server\share") have no Linux path:
// nothing, so the file counts as missing. A path without a drive is used as
// given, relative to the working directory unless it starts with a separator.
std::optional<std::string> HostPathOf(std::string_view path, const std::vector<HostDrive>& drives);

// The same against the drives of this machine now.
std::optional<std::string> HostPathOf(std::string_view path);

}  // namespace platform::host
