// A scriptable stand-in for the BIOS ROM area: pages of the first megabyte
// that a test fills are readable, every other address faults.
#pragma once

#include <array>
#include <map>
#include <string_view>

#include "platform/firmware.h"

namespace platform::fake {

class FakeFirmwareMemory final : public FirmwareMemory {
 public:
  // Writes `bytes` at `address` and makes the pages they touch readable
  // (other bytes of those pages read as zero). Bytes past the first
  // megabyte are dropped: nothing can be read there.
  void Write(DWORD address, std::string_view bytes);

  int readCount = 0;

  bool ReadLinearMemory(DWORD address, BYTE* buffer, DWORD count) override;

 private:
  std::map<DWORD, std::array<BYTE, kMemoryPageSize>> pages_;  // by page number
};

}  // namespace platform::fake
