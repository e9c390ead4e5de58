// The sockets library: start-up, host name, host lookup, clean-up.
#pragma once

#include "platform/machine.h"
#include "platform/win32_types.h"

namespace platform {

class SocketServices {
 public:
  virtual ~SocketServices() = default;
};

inline SocketServices& Sockets() { return *CurrentMachine().sockets; }

}  // namespace platform
