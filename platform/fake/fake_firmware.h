// A scriptable stand-in for reads of the BIOS ROM area in the first megabyte.
#pragma once

#include "platform/firmware.h"

namespace platform::fake {

class FakeFirmwareMemory final : public FirmwareMemory {};

}  // namespace platform::fake
