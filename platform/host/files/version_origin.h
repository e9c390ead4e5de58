// Where a file's version resource came from, or why the file has none: the
// origin the host's version services render for their answer about a file.
#pragma once

#include <string>
#include <string_view>

#include "platform/host/facts/rendered_facts.h"
#include "platform/win32_types.h"

namespace platform::host {

// The origin of the resource's size, `size`, that the file at `path` gave
// (`shownPath` is how the machine names that file). Only a Windows
// executable (a PE image, starting with "MZ") carries a version resource.
AnswerOrigin VersionResourceOrigin(std::string_view shownPath, const std::string& path, DWORD size);

}  // namespace platform::host
