// Platform file paths on this machine.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace platform::host {

// The Linux path of a path as the component passes it (for example
// "C:\BDE\IDAPI32.DLL"). Backslashes become slashes. Drive C: is the root
// file system, so "C:\BDE\IDAPI32.DLL" is "/BDE/IDAPI32.DLL". Other drive
// letters and UNC paths ("\\server\share") have no Linux path here yet:
// nothing, so the file counts as missing. A path without a drive is used
// as given, relative to the working directory unless it starts with a
// separator.
std::optional<std::string> HostPathOf(std::string_view path);

}  // namespace platform::host
