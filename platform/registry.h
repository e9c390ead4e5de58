// The registry calls below HKEY_LOCAL_MACHINE.
//
// Results are the platform's status codes: ERROR_SUCCESS, or the reason the
// call failed. Names are 8-bit text; sizes are in bytes for data and in
// characters for names, as the platform counts them.
#pragma once

#include <cstdint>

#include "platform/machine.h"
#include "platform/win32_types.h"

namespace platform {

// Keys are reached through opaque handles; the predefined roots are fixed values.
struct HKEY__;
using HKEY = HKEY__*;
using REGSAM = DWORD;

inline HKEY const HKEY_CURRENT_USER = reinterpret_cast<HKEY>(static_cast<std::uintptr_t>(0x80000001u));
inline HKEY const HKEY_LOCAL_MACHINE = reinterpret_cast<HKEY>(static_cast<std::uintptr_t>(0x80000002u));

// Value types.
inline constexpr DWORD REG_NONE = 0;
inline constexpr DWORD REG_SZ = 1;
inline constexpr DWORD REG_EXPAND_SZ = 2;
inline constexpr DWORD REG_BINARY = 3;
inline constexpr DWORD REG_DWORD = 4;
inline constexpr DWORD REG_DWORD_BIG_ENDIAN = 5;
inline constexpr DWORD REG_LINK = 6;
inline constexpr DWORD REG_MULTI_SZ = 7;
inline constexpr DWORD REG_RESOURCE_LIST = 8;
inline constexpr DWORD REG_QWORD = 11;

// Access rights asked for when a key is opened.
inline constexpr REGSAM KEY_QUERY_VALUE = 0x0001;
inline constexpr REGSAM KEY_SET_VALUE = 0x0002;
inline constexpr REGSAM KEY_CREATE_SUB_KEY = 0x0004;
inline constexpr REGSAM KEY_ENUMERATE_SUB_KEYS = 0x0008;
inline constexpr REGSAM KEY_NOTIFY = 0x0010;
inline constexpr REGSAM KEY_READ = 0x20019;
inline constexpr REGSAM KEY_ALL_ACCESS = 0xF003F;

// A key path that is not well formed (a leading or doubled backslash).
inline constexpr DWORD ERROR_BAD_PATHNAME = 161;

class RegistryServices {
 public:
  virtual ~RegistryServices() = default;

  // Opens `subKey` below `key` (an empty or null name opens `key` itself
  // again). Never creates a key. ERROR_FILE_NOT_FOUND for a missing key,
  // ERROR_ACCESS_DENIED for a key that does not grant `desired`.
  virtual LONG RegOpenKeyExA(HKEY key, const char* subKey, DWORD options, REGSAM desired, HKEY* result) = 0;
  virtual LONG RegCloseKey(HKEY key) = 0;

  // A null or empty name is the key's default value. With `data` null only
  // the type and size are asked for; a buffer too small gives ERROR_MORE_DATA
  // and the size needed.
  virtual LONG RegQueryValueExA(HKEY key, const char* valueName, DWORD* reserved, DWORD* type, BYTE* data,
                                DWORD* dataSize) = 0;

  // Counts and the longest name (characters, without the terminating zero)
  // and data (bytes) among the key's subkeys and values. Every out pointer
  // may be null.
  virtual LONG RegQueryInfoKeyA(HKEY key, char* className, DWORD* classSize, DWORD* reserved, DWORD* subKeys,
                                DWORD* maxSubKeyLength, DWORD* maxClassLength, DWORD* values,
                                DWORD* maxValueNameLength, DWORD* maxValueLength, DWORD* securityDescriptorSize,
                                FILETIME* lastWriteTime) = 0;

  // The subkey or value at `index`, in the registry's enumeration order.
  // `nameSize` holds the buffer's capacity in characters, terminating zero
  // included, and receives the name's length without it. ERROR_NO_MORE_ITEMS
  // past the last index, ERROR_MORE_DATA when the name does not fit.
  virtual LONG RegEnumKeyExA(HKEY key, DWORD index, char* name, DWORD* nameSize, DWORD* reserved, char* className,
                             DWORD* classSize, FILETIME* lastWriteTime) = 0;
  virtual LONG RegEnumValueA(HKEY key, DWORD index, char* valueName, DWORD* valueNameSize, DWORD* reserved,
                             DWORD* type, BYTE* data, DWORD* dataSize) = 0;
};

inline RegistryServices& Registry() { return *CurrentMachine().registry; }

inline LONG RegOpenKeyExA(HKEY key, const char* subKey, DWORD options, REGSAM desired, HKEY* result) {
  return Registry().RegOpenKeyExA(key, subKey, options, desired, result);
}
inline LONG RegCloseKey(HKEY key) { return Registry().RegCloseKey(key); }
inline LONG RegQueryValueExA(HKEY key, const char* valueName, DWORD* reserved, DWORD* type, BYTE* data,
                             DWORD* dataSize) {
  return Registry().RegQueryValueExA(key, valueName, reserved, type, data, dataSize);
}
inline LONG RegQueryInfoKeyA(HKEY key, char* className, DWORD* classSize, DWORD* reserved, DWORD* subKeys,
                             DWORD* maxSubKeyLength, DWORD* maxClassLength, DWORD* values, DWORD* maxValueNameLength,
                             DWORD* maxValueLength, DWORD* securityDescriptorSize, FILETIME* lastWriteTime) {
  return Registry().RegQueryInfoKeyA(key, className, classSize, reserved, subKeys, maxSubKeyLength, maxClassLength,
                                     values, maxValueNameLength, maxValueLength, securityDescriptorSize,
                                     lastWriteTime);
}
inline LONG RegEnumKeyExA(HKEY key, DWORD index, char* name, DWORD* nameSize, DWORD* reserved, char* className,
                          DWORD* classSize, FILETIME* lastWriteTime) {
  return Registry().RegEnumKeyExA(key, index, name, nameSize, reserved, className, classSize, lastWriteTime);
}
inline LONG RegEnumValueA(HKEY key, DWORD index, char* valueName, DWORD* valueNameSize, DWORD* reserved, DWORD* type,
                          BYTE* data, DWORD* dataSize) {
  return Registry().RegEnumValueA(key, index, valueName, valueNameSize, reserved, type, data, dataSize);
}

}  // namespace platform
