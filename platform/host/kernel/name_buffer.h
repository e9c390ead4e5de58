// Copying a name into a caller's buffer of limited capacity, as the
// platform's name calls do.
#pragma once

#include <string_view>

#include "platform/win32_types.h"

namespace platform::host {

// What a successful call reports in `size`: the computer-name call counts
// the name alone, the user-name call counts its zero too.
enum class CopiedLength { kWithoutZero, kWithZero };

// Copies `name` and its zero into `buffer`, whose capacity in characters
// `*size` holds, and sets `*size` as `length` says. A name that does not
// fit writes nothing, sets `*size` to the capacity needed and fails with
// `overflowError`; a null `size`, or a null buffer said to have room, fails
// with ERROR_INVALID_PARAMETER.
BOOL CopyName(std::string_view name, char* buffer, DWORD* size, CopiedLength length, DWORD overflowError);

}  // namespace platform::host
