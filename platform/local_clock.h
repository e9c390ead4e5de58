// The current local date and time.
#pragma once

#include "platform/machine.h"
#include "platform/win32_types.h"

namespace platform {

class LocalClock {
 public:
  virtual ~LocalClock() = default;
};

inline LocalClock& Clock() { return *CurrentMachine().clock; }

}  // namespace platform
