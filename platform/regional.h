// Regional settings: the user's decimal separator and date and time formats.
#pragma once

#include "platform/machine.h"
#include "platform/win32_types.h"

namespace platform {

class RegionalSettings {
 public:
  virtual ~RegionalSettings() = default;
};

inline RegionalSettings& Regional() { return *CurrentMachine().regional; }

}  // namespace platform
