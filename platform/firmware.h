// Reads of the BIOS ROM area in the first megabyte.
#pragma once

#include "platform/machine.h"
#include "platform/win32_types.h"

namespace platform {

class FirmwareMemory {
 public:
  virtual ~FirmwareMemory() = default;
};

inline FirmwareMemory& Firmware() { return *CurrentMachine().firmware; }

}  // namespace platform
