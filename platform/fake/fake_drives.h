// A scriptable stand-in for drive type, free space, volume information and the error mode.
#pragma once

#include "platform/drives.h"

namespace platform::fake {

class FakeDriveServices final : public DriveServices {};

}  // namespace platform::fake
