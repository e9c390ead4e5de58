// File version information of the version library.
#pragma once

#include "platform/machine.h"
#include "platform/win32_types.h"

namespace platform {

// The fixed file information of a version resource: the "\" sub-block.
struct VS_FIXEDFILEINFO {
  DWORD dwSignature;  // 0xFEEF04BD
  DWORD dwStrucVersion;
  DWORD dwFileVersionMS;
  DWORD dwFileVersionLS;
  DWORD dwProductVersionMS;
  DWORD dwProductVersionLS;
  DWORD dwFileFlagsMask;
  DWORD dwFileFlags;
  DWORD dwFileOS;
  DWORD dwFileType;
  DWORD dwFileSubtype;
  DWORD dwFileDateMS;
  DWORD dwFileDateLS;
};
static_assert(sizeof(VS_FIXEDFILEINFO) == 52, "the fixed file information has its platform size");

inline constexpr DWORD VS_FFI_SIGNATURE = 0xFEEF04BD;

class VersionResources {
 public:
  virtual ~VersionResources() = default;

  // The size of the file's version information, 0 when it has none (no such
  // file, not a Windows executable, or no version resource). `handle`, when
  // given, receives 0.
  virtual DWORD GetFileVersionInfoSizeA(const char* fileName, DWORD* handle) = 0;
  // Copies at most `length` bytes of the version information into `data`.
  virtual BOOL GetFileVersionInfoA(const char* fileName, DWORD handle, DWORD length, void* data) = 0;
  // Finds `subBlock` in a block that GetFileVersionInfoA filled. Only "\",
  // the fixed file information, is looked up; `buffer` then points into the
  // block and `length` receives its size in bytes.
  virtual BOOL VerQueryValueA(const void* block, const char* subBlock, void** buffer, UINT* length) = 0;
};

inline VersionResources& Version() { return *CurrentMachine().version; }

inline DWORD GetFileVersionInfoSizeA(const char* fileName, DWORD* handle) {
  return Version().GetFileVersionInfoSizeA(fileName, handle);
}
inline BOOL GetFileVersionInfoA(const char* fileName, DWORD handle, DWORD length, void* data) {
  return Version().GetFileVersionInfoA(fileName, handle, length, data);
}
inline BOOL VerQueryValueA(const void* block, const char* subBlock, void** buffer, UINT* length) {
  return Version().VerQueryValueA(block, subBlock, buffer, length);
}

}  // namespace platform
