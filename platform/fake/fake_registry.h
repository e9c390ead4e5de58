// A scriptable stand-in for the registry calls below HKEY_LOCAL_MACHINE.
#pragma once

#include "platform/registry.h"

namespace platform::fake {

class FakeRegistryServices final : public RegistryServices {};

}  // namespace platform::fake
