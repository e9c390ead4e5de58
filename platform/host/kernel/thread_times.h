// The calling thread's times as GetThreadTimes gives them, from Linux's own
// accounts of the thread.
#pragma once

#include "platform/win32_types.h"

namespace platform::host {

// Fills the four times of the calling thread; false, filling nothing, where
// Linux does not tell them.
bool CallingThreadTimes(FILETIME& creationTime, FILETIME& exitTime, FILETIME& kernelTime, FILETIME& userTime);

}  // namespace platform::host
