// Reads of the BIOS ROM area in the first megabyte, at linear addresses.
#pragma once

#include "platform/machine.h"
#include "platform/win32_types.h"

namespace platform {

// The first megabyte, the whole area a linear read may reach.
inline constexpr DWORD kFirstMegabyte = 0x100000;
// Readability changes only from one page to the next.
inline constexpr DWORD kMemoryPageSize = 0x1000;

class FirmwareMemory {
 public:
  virtual ~FirmwareMemory() = default;

  // Copies `count` bytes from `address`. False, a fault, when any of them is
  // not readable in this process or lies past the first megabyte.
  virtual bool ReadLinearMemory(DWORD address, BYTE* buffer, DWORD count) = 0;
};

inline FirmwareMemory& Firmware() { return *CurrentMachine().firmware; }

inline bool ReadLinearMemory(DWORD address, BYTE* buffer, DWORD count) {
  return Firmware().ReadLinearMemory(address, buffer, count);
}

}  // namespace platform
