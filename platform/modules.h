// Lookup of modules the process has already loaded.
#pragma once

#include "platform/machine.h"
#include "platform/win32_types.h"

namespace platform {

class ModuleLoader {
 public:
  virtual ~ModuleLoader() = default;
};

inline ModuleLoader& Modules() { return *CurrentMachine().modules; }

}  // namespace platform
