// Drive type, free space, volume information and the error mode.
#pragma once

#include "platform/machine.h"
#include "platform/win32_types.h"

namespace platform {

class DriveServices {
 public:
  virtual ~DriveServices() = default;
};

inline DriveServices& Drives() { return *CurrentMachine().drives; }

}  // namespace platform
