// The calling thread's last error of the host's kernel, system and account
// calls: one value per thread, which every failing call sets, as on the
// platform.
#pragma once

#include "platform/win32_types.h"

namespace platform::host {

// The user's account cannot be found.
inline constexpr DWORD ERROR_NONE_MAPPED = 1332;

DWORD LastError();
// Sets the last error and gives the failure result, 0.
BOOL FailWith(DWORD error);

}  // namespace platform::host
