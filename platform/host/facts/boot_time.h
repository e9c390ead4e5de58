// When the machine started, as the kernel keeps it: the "btime" line of
// /proc/stat, in seconds since 1970 (UTC). It stays the same for as long as
// the machine runs, so a figure written once is never stale.
#pragma once

#include <cstdint>
#include <optional>

#include "platform/host/facts/source_root.h"

namespace platform::host {

// Nothing when the file or the line is missing or holds no whole number.
std::optional<std::uint64_t> ReadBootTime(const SourceRoot& root);

}  // namespace platform::host
