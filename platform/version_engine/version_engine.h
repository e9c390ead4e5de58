// The version library's calls over executable images: the size and content
// of an image's version resource, and the fixed file information in a
// block. Host and fake side share it; each supplies the image bytes of a
// file name its own way.
#pragma once

#include <memory>

#include "platform/version_engine/byte_source.h"
#include "platform/version.h"

namespace platform::engine {

class VersionEngine : public VersionResources {
 public:
  DWORD GetFileVersionInfoSizeA(const char* fileName, DWORD* handle) override;
  BOOL GetFileVersionInfoA(const char* fileName, DWORD handle, DWORD length, void* data) override;
  BOOL VerQueryValueA(const void* block, const char* subBlock, void** buffer, UINT* length) override;

 protected:
  // The bytes of the named file, or null when there is no such file.
  virtual std::unique_ptr<ByteSource> OpenImage(const char* fileName) = 0;
};

}  // namespace platform::engine
