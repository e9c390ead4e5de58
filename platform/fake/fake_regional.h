// A scriptable stand-in for regional settings: the user's decimal separator and date and time formats.
#pragma once

#include "platform/regional.h"

namespace platform::fake {

class FakeRegionalSettings final : public RegionalSettings {};

}  // namespace platform::fake
