/*
 * Checks the header of a version block and finds the fixed information in it, bounded by the
 * block's own 16-bit length field. Length and key are tested before the value is looked at.
 * Lowering the length of a cut block makes these same tests refuse a value that was cut off.
 */
#include "platform/version_engine/version_block.h"

#include <cstdint>
#include <cstring>

#include "platform/encoding/little_endian.h"

namespace platform::engine {
namespace {

constexpr char kKey[] = "VS_VERSION_INFO";
constexpr std::size_t kKeyAt = 6;
// Header (6 bytes) and key with its zero (16 characters of 2 bytes), rounded up to 4.
constexpr std::size_t kValueAt = 40;
// 6 + 16 * 2 = 38 bytes, as sizeof counts the key's terminating zero.
constexpr std::size_t kHeaderSize = kKeyAt + sizeof kKey * 2;

std::uint16_t U16(const BYTE* at) { return ReadLittleEndian<std::uint16_t>(at); }
std::uint32_t U32(const BYTE* at) { return ReadLittleEndian<std::uint32_t>(at); }

// The key, read within `length` bytes.
bool HasVersionKey(const BYTE* block, std::size_t length) {
  if (length < kHeaderSize) return false;
  for (std::size_t i = 0; i < sizeof kKey; ++i) {
    if (U16(block + kKeyAt + 2 * i) != static_cast<unsigned char>(kKey[i])) return false;
  }
  return true;
}

}  // namespace

bool IsVersionInfoBlock(std::span<const BYTE> block) {
  if (block.size() < kHeaderSize) return false;
  const std::uint16_t length = U16(block.data());
  return length <= block.size() && HasVersionKey(block.data(), length);
}

bool FindFixedFileInfo(const BYTE* block, const BYTE** info, UINT* length) {
  if (block == nullptr) return false;
  const std::uint16_t blockLength = U16(block);
  if (blockLength < 2 + 2 || !HasVersionKey(block, blockLength)) return false;
  const std::uint16_t valueLength = U16(block + 2);
  // The smallest block that passes is 40 + 52 = 92 bytes; one clamped to 60 fails here.
  if (valueLength < sizeof(VS_FIXEDFILEINFO) || kValueAt + valueLength > blockLength) return false;
  if (U32(block + kValueAt) != VS_FFI_SIGNATURE) return false;
  if (info != nullptr) *info = block + kValueAt;
  if (length != nullptr) *length = valueLength;
  return true;
}

void ClampVersionBlock(BYTE* block, std::size_t size) {
  if (size < 2 || U16(block) <= size) return;
  // The old 16-bit length exceeds `size`, so two bytes hold it: 300 (0x012C) becomes 0x2C, 0x01.
  block[0] = static_cast<BYTE>(size);
  block[1] = static_cast<BYTE>(size >> 8);
}

}  // namespace platform::engine
