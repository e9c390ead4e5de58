/*
 * Answers the version calls by opening the named image and parsing its resource afresh each time;
 * nothing is kept between calls. A caller asks for the size, has the block copied into its own
 * buffer, then queries that buffer, which needs no file.
 */
#include "platform/version_engine/version_engine.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/version_engine/pe_version_resource.h"
#include "platform/version_engine/version_block.h"

namespace platform::engine {
namespace {

// Owns the image only for the parse; the returned block is a separate copy that outlives it.
std::optional<std::vector<BYTE>> VersionResourceOf(std::unique_ptr<ByteSource> image) {
  if (image == nullptr) return std::nullopt;
  return ReadVersionResource(*image);
}

}  // namespace

DWORD VersionEngine::GetFileVersionInfoSizeA(const char* fileName, DWORD* handle) {
  if (handle != nullptr) *handle = 0;
  if (fileName == nullptr || *fileName == '\0') return 0;
  const auto block = VersionResourceOf(OpenImage(fileName));
  // The size comes from a 16-bit length field, so the cast loses nothing.
  return block ? static_cast<DWORD>(block->size()) : 0;
}

BOOL VersionEngine::GetFileVersionInfoA(const char* fileName, DWORD, DWORD length, void* data) {
  // Fewer than 2 bytes cannot even hold the block's length field.
  if (fileName == nullptr || *fileName == '\0' || data == nullptr || length < 2) return 0;
  const auto block = VersionResourceOf(OpenImage(fileName));
  if (!block) return 0;
  const std::size_t copied = std::min<std::size_t>(length, block->size());
  auto* out = static_cast<BYTE*>(data);
  std::memcpy(out, block->data(), copied);
  // A short buffer still succeeds, so its length field must shrink to the bytes copied before
  // VerQueryValueA relies on it.
  ClampVersionBlock(out, copied);
  return 1;
}

BOOL VersionEngine::VerQueryValueA(const void* block, const char* subBlock, void** buffer, UINT* length) {
  if (block == nullptr || subBlock == nullptr || buffer == nullptr || std::string_view(subBlock) != "\\") return 0;
  const BYTE* info = nullptr;
  // `length` may be null; on failure neither output is written.
  if (!FindFixedFileInfo(static_cast<const BYTE*>(block), &info, length)) return 0;
  // The platform hands out a writable pointer into the caller's own block.
  *buffer = const_cast<BYTE*>(info);
  return 1;
}

}  // namespace platform::engine
