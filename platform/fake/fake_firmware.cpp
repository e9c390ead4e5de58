/*
 * Keeps written bytes in a map of pages, each created zero-filled when Write first touches it; a
 * read succeeds only if every page it needs exists.
 */
#include "platform/fake/fake_firmware.h"

namespace platform::fake {

void FakeFirmwareMemory::Write(DWORD address, std::string_view bytes) {
  for (char c : bytes) {
    if (address >= kFirstMegabyte) return;
    pages_[address / kMemoryPageSize][address % kMemoryPageSize] = static_cast<BYTE>(c);
    ++address;
  }
}

bool FakeFirmwareMemory::ReadLinearMemory(DWORD address, BYTE* buffer, DWORD count) {
  ++readCount;
  // Comparing with the room left avoids address + count, which could wrap around.
  if (buffer == nullptr || address > kFirstMegabyte || count > kFirstMegabyte - address) return false;
  for (DWORD i = 0; i < count; ++i) {
    const auto page = pages_.find((address + i) / kMemoryPageSize);
    if (page == pages_.end()) return false;
    buffer[i] = page->second[(address + i) % kMemoryPageSize];
  }
  return true;
}

}  // namespace platform::fake
