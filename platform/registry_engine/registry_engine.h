// The registry calls over a RegistryTree: handles, opening by path, queries
// and enumeration, with the platform's results. Host and fake side share it;
// each fills the tree its own way.
#pragma once

#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "platform/registry_engine/registry_tree.h"
#include "platform/registry.h"

namespace platform::engine {

class RegistryEngine : public RegistryServices {
 public:
  RegistryTree& Tree() { return tree_; }
  const RegistryTree& Tree() const { return tree_; }

  // Handles opened and not yet closed.
  std::size_t OpenHandleCount() const { return handles_.size(); }

  LONG RegOpenKeyExA(HKEY key, const char* subKey, DWORD options, REGSAM desired, HKEY* result) override;
  LONG RegCloseKey(HKEY key) override;
  LONG RegQueryValueExA(HKEY key, const char* valueName, DWORD* reserved, DWORD* type, BYTE* data,
                        DWORD* dataSize) override;
  LONG RegQueryInfoKeyA(HKEY key, char* className, DWORD* classSize, DWORD* reserved, DWORD* subKeys,
                        DWORD* maxSubKeyLength, DWORD* maxClassLength, DWORD* values, DWORD* maxValueNameLength,
                        DWORD* maxValueLength, DWORD* securityDescriptorSize, FILETIME* lastWriteTime) override;
  LONG RegEnumKeyExA(HKEY key, DWORD index, char* name, DWORD* nameSize, DWORD* reserved, char* className,
                     DWORD* classSize, FILETIME* lastWriteTime) override;
  LONG RegEnumValueA(HKEY key, DWORD index, char* valueName, DWORD* valueNameSize, DWORD* reserved, DWORD* type,
                     BYTE* data, DWORD* dataSize) override;

 private:
  // The key a handle stands for: the root for HKEY_LOCAL_MACHINE, the
  // opened key for a handle from RegOpenKeyExA, else null.
  const RegistryKey* KeyOf(HKEY key) const;
  HKEY NewHandle(const RegistryKey& key);

  RegistryTree tree_;
  std::unordered_map<std::uintptr_t, const RegistryKey*> handles_;
  // Closed handle values are handed out again, as the platform does.
  std::vector<std::uintptr_t> freeHandles_;
  std::uintptr_t nextHandle_ = 0x100;
};

}  // namespace platform::engine
