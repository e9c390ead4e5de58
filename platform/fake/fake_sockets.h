// A scriptable stand-in for the sockets library: start-up, host name, host lookup, clean-up.
#pragma once

#include "platform/sockets.h"

namespace platform::fake {

class FakeSocketServices final : public SocketServices {};

}  // namespace platform::fake
