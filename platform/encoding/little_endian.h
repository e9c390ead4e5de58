// Numbers stored least significant byte first, as the platform's executable
// images, version resources and registry data hold them, whatever the byte
// order of the machine that reads them. A byte is std::uint8_t, the
// platform's BYTE.
#pragma once

#include <array>
#include <concepts>
#include <cstddef>
#include <cstdint>

namespace platform {

// The unsigned number of sizeof(T) bytes at `at`.
template <std::unsigned_integral T>
T ReadLittleEndian(const std::uint8_t* at) {
  T value = 0;
  for (std::size_t i = sizeof(T); i-- > 0;) value = static_cast<T>(value << 8 | T{at[i]});
  return value;
}

// The sizeof(T) bytes that hold `value`.
template <std::unsigned_integral T>
std::array<std::uint8_t, sizeof(T)> LittleEndianBytes(T value) {
  std::array<std::uint8_t, sizeof(T)> bytes{};
  for (std::uint8_t& byte : bytes) {
    byte = static_cast<std::uint8_t>(value);
    value = static_cast<T>(value >> 8);
  }
  return bytes;
}

}  // namespace platform
