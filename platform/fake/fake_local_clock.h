// A scriptable stand-in for the current local date and time.
#pragma once

#include "platform/local_clock.h"

namespace platform::fake {

class FakeLocalClock final : public LocalClock {};

}  // namespace platform::fake
