// A scriptable stand-in for lookup of modules the process has already loaded.
#pragma once

#include "platform/modules.h"

namespace platform::fake {

class FakeModuleLoader final : public ModuleLoader {};

}  // namespace platform::fake
