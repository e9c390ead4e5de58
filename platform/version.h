// File version information of the version library.
#pragma once

#include "platform/machine.h"
#include "platform/win32_types.h"

namespace platform {

class VersionResources {
 public:
  virtual ~VersionResources() = default;
};

inline VersionResources& Version() { return *CurrentMachine().version; }

}  // namespace platform
