// The distribution as os-release names it: /etc/os-release, else
// /usr/lib/os-release, the order the file's own convention sets.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/host/facts/fact.h"
#include "platform/host/facts/source_root.h"

namespace platform::host {

// The distribution's name and version in an os-release text: PRETTY_NAME,
// else NAME and VERSION joined by a blank, else NAME.
std::optional<std::string> DistributionName(std::string_view osRelease);

// The name with the file it came from, or why there is none.
Fact<std::string> ReadDistributionName(const SourceRoot& root);

}  // namespace platform::host
