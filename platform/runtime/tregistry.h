// TRegistry: the runtime library's registry accessor over the registry calls.
//
// It has a root key and at most one open key. Keys are opened with full
// access rights (KEY_ALL_ACCESS), so a key the process may only read counts
// as not opening. Typed reads that do not match the value raise
// ERegistryException.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/registry.h"

namespace platform {

// A registry read that failed or met a value of the wrong type.
class ERegistryException : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class TRegistry {
 public:
  // The root starts as HKEY_CURRENT_USER, as in the runtime library; the
  // component sets it to HKEY_LOCAL_MACHINE right after creating an accessor.
  TRegistry() = default;
  ~TRegistry();
  TRegistry(const TRegistry&) = delete;
  TRegistry& operator=(const TRegistry&) = delete;

  HKEY RootKey() const { return rootKey_; }
  // Closes the open key, if any, and changes the root.
  void SetRootKey(HKEY root);

  // The open key, or null; and its path as it was opened.
  HKEY CurrentKey() const { return currentKey_; }
  const std::string& CurrentPath() const { return currentPath_; }

  // Opens `path` without ever creating it. A path that starts with "\" is
  // taken below the root; any other below the open key, or below the root
  // when no key is open. On success the opened key replaces the open one;
  // on failure the accessor stays as it was.
  bool OpenKey(const std::string& path);
  // Closes the open key, if there is one; afterwards no key is open.
  void CloseKey();

  // True exactly when the value's type and size can be queried.
  bool ValueExists(const std::string& name) const;
  // A missing value, or one of size 0, reads as empty text. Otherwise the
  // type must be REG_SZ or REG_EXPAND_SZ and the text ends at the first
  // zero byte of the data.
  std::string ReadString(const std::string& name) const;
  // 4 bytes of a REG_DWORD value.
  std::int32_t ReadInteger(const std::string& name) const;
  // Copies a REG_BINARY value of at most `capacity` bytes into `buffer` and
  // returns its size; a missing value copies nothing and gives 0.
  int ReadBinaryData(const std::string& name, void* buffer, int capacity) const;

  // Fill `list` (emptied first) with the open key's subkey or value names in
  // enumeration order; it stays empty when the key cannot be queried.
  void GetKeyNames(std::vector<std::string>& list) const;
  void GetValueNames(std::vector<std::string>& list) const;
  // True when the key can be queried and has at least one subkey.
  bool HasSubKeys() const;

 private:
  HKEY rootKey_ = HKEY_CURRENT_USER;
  HKEY currentKey_ = nullptr;
  std::string currentPath_;
};

}  // namespace platform
