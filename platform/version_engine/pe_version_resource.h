// The version resource of a Windows executable image (PE32 or PE32+): MZ
// header, PE header, resource directory, RT_VERSION, VS_VERSIONINFO.
#pragma once

#include <optional>
#include <vector>

#include "platform/version_engine/byte_source.h"

namespace platform::engine {

// The VS_VERSIONINFO block of the image's first version resource, exactly
// as long as its own length field says, or nothing when the image is not a
// Windows executable, has no version resource, or is malformed or cut short
// anywhere on the way.
std::optional<std::vector<BYTE>> ReadVersionResource(const ByteSource& image);

}  // namespace platform::engine
