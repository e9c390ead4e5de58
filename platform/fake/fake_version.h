// A scriptable stand-in for file version information of the version library.
#pragma once

#include "platform/version.h"

namespace platform::fake {

class FakeVersionResources final : public VersionResources {};

}  // namespace platform::fake
