// The registry calls below HKEY_LOCAL_MACHINE.
#pragma once

#include "platform/machine.h"
#include "platform/win32_types.h"

namespace platform {

class RegistryServices {
 public:
  virtual ~RegistryServices() = default;
};

inline RegistryServices& Registry() { return *CurrentMachine().registry; }

}  // namespace platform
