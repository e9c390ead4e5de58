// Bytes read at an offset, from a file or from memory. The readers of
// executable images go through this so that every read is checked against
// the end of the data and never reaches past it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>

#include "platform/win32_types.h"

namespace platform::engine {

class ByteSource {
 public:
  virtual ~ByteSource() = default;
  virtual std::uint64_t Size() const = 0;
  // Copies `count` bytes from `offset`; false, copying nothing useful, when
  // any of them lies past the end.
  virtual bool ReadAt(std::uint64_t offset, void* out, std::size_t count) const = 0;
};

class MemoryBytes final : public ByteSource {
 public:
  explicit MemoryBytes(std::span<const BYTE> bytes) : bytes_(bytes) {}
  std::uint64_t Size() const override { return bytes_.size(); }
  bool ReadAt(std::uint64_t offset, void* out, std::size_t count) const override {
    if (offset > bytes_.size() || count > bytes_.size() - offset) return false;
    if (count != 0) std::memcpy(out, bytes_.data() + offset, count);
    return true;
  }

 private:
  std::span<const BYTE> bytes_;
};

}  // namespace platform::engine
