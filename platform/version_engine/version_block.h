// The VS_VERSIONINFO block of a version resource, as GetFileVersionInfoA
// hands it out: a length, a value length, a type, the key "VS_VERSION_INFO"
// in 16-bit characters, then, aligned to 4 bytes, the fixed file information.
#pragma once

#include <span>

#include "platform/version.h"
#include "platform/win32_types.h"

namespace platform::engine {

// True when `block` starts with a VS_VERSIONINFO header whose length fits
// the block.
bool IsVersionInfoBlock(std::span<const BYTE> block);

// The fixed file information of a block, read no further than the block's
// own length field: its address and size, or false when the block holds
// none or a malformed one (a wrong key or signature, or a value that does
// not fit).
bool FindFixedFileInfo(const BYTE* block, const BYTE** info, UINT* length);

// Sets a block's length field to `size` when the block was cut to `size`
// bytes, so that nothing reads past what was copied.
void ClampVersionBlock(BYTE* block, std::size_t size);

}  // namespace platform::engine
