// Numbers stored least significant byte first, as the platform's executable
// images, version resources and registry data hold them, whatever the byte
// order of the machine that reads them.
#pragma once

#include <array>
#include <concepts>
#include <cstddef>

#include "platform/win32_types.h"

namespace platform {

// The unsigned number of sizeof(T) bytes at `at`.
template <std::unsigned_integral T>
T ReadLittleEndian(const BYTE* at) {
  T value = 0;
  for (std::size_t i = sizeof(T); i-- > 0;) value = static_cast<T>(value << 8 | T{at[i]});
  return value;
}

// The sizeof(T) bytes that hold `value`.
template <std::unsigned_integral T>
std::array<BYTE, sizeof(T)> LittleEndianBytes(T value) {
  std::array<BYTE, sizeof(T)> bytes{};
  for (BYTE& byte : bytes) {
    byte = static_cast<BYTE>(value);
    value = static_cast<T>(value >> 8);
  }
  return bytes;
}

}  // namespace platform
