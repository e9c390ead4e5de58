// The computer's name and its time zone as the machine's files hold them.
//
// - Name: the kernel's host name (/proc/sys/kernel/hostname), as it holds
//   it. The kernel's "(none)" means that no name was ever set: no name.
// - Zone: /etc/timezone, where the system keeps the zone's name (Debian and
//   its derivatives), else the zone that the /etc/localtime link points to
//   below zoneinfo/. A /etc/localtime that is a copy of a zone file names no
//   zone. The name is the zone database's ("Europe/Berlin"), the only name
//   Linux has for it.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/host/facts/fact.h"
#include "platform/host/facts/source_root.h"

namespace platform::host {

Fact<std::string> ReadHostName(const SourceRoot& root);
Fact<std::string> ReadTimeZoneName(const SourceRoot& root);

// The zone of a /etc/localtime link target: the part after "zoneinfo/",
// without the "posix/" or "right/" variant folder ("Europe/Berlin").
std::optional<std::string> ZoneOfLinkTarget(std::string_view target);

}  // namespace platform::host
