// The registry's content: a tree of keys below HKEY_LOCAL_MACHINE, each with
// typed values.
//
// This is the builder both sides fill: a test describes a machine into it,
// the host fills it from genuine Linux sources. Keys are only ever added,
// never removed, so a key stays where it is for the tree's whole life.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/registry.h"
#include "platform/win32_types.h"

namespace platform::engine {

// The platform's limits. Because no key can lie deeper than kMaxKeyDepth,
// nothing that walks the tree can recurse without bound.
inline constexpr std::size_t kMaxKeyNameLength = 255;
inline constexpr std::size_t kMaxKeyDepth = 512;
inline constexpr std::size_t kMaxValueNameLength = 16383;

struct RegistryValue {
  std::string name;  // empty for the key's default value
  DWORD type = REG_NONE;
  std::vector<BYTE> data;
};

class RegistryKey {
 public:
  RegistryKey(const RegistryKey&) = delete;
  RegistryKey& operator=(const RegistryKey&) = delete;

  // --- Building. Every call throws std::invalid_argument for a name the
  // platform would not accept, and changes nothing then.

  // The subkey of that name, compared without regard to case, or a new one
  // placed after the existing subkeys. A key name is 1 to 255 characters
  // without a backslash or zero byte.
  RegistryKey& AddSubkey(std::string_view name);
  // The key below this one at `path`, names joined by "\", adding what is
  // missing. An empty path is this key.
  RegistryKey& AddPath(std::string_view path);

  // Sets a value, replacing one of the same name (without regard to case).
  RegistryKey& SetValue(std::string_view name, DWORD type, std::vector<BYTE> data);
  // REG_SZ and REG_EXPAND_SZ store the text with its terminating zero, as
  // the platform does.
  RegistryKey& SetText(std::string_view name, std::string_view text);
  RegistryKey& SetExpandText(std::string_view name, std::string_view text);
  // Each text with its zero, then one more zero after the last.
  RegistryKey& SetMultiText(std::string_view name, const std::vector<std::string>& texts);
  RegistryKey& SetDword(std::string_view name, DWORD value);  // 4 bytes, little-endian
  RegistryKey& SetBinary(std::string_view name, std::vector<BYTE> data);

  // Marks the key as one this process may read but not open with full
  // access (KEY_ALL_ACCESS), as HKEY_LOCAL_MACHINE's keys are for a user
  // without administrator rights.
  RegistryKey& RefuseFullAccess(bool refuses = true);

  // --- Reading.

  const std::string& Name() const { return name_; }
  // 0 for the root, 1 for a key directly below it.
  std::size_t Depth() const { return depth_; }
  bool RefusesFullAccess() const { return refusesFullAccess_; }

  // In the order the subkeys were added, which is the enumeration order.
  std::size_t SubkeyCount() const { return subkeys_.size(); }
  const RegistryKey& Subkey(std::size_t index) const { return *subkeys_[index]; }
  const RegistryKey* FindSubkey(std::string_view name) const;

  std::size_t ValueCount() const { return values_.size(); }
  const RegistryValue& Value(std::size_t index) const { return values_[index]; }
  const RegistryValue* FindValue(std::string_view name) const;

  // The longest subkey name and value name in characters, the largest value in bytes.
  std::size_t MaxSubkeyNameLength() const { return maxSubkeyNameLength_; }
  std::size_t MaxValueNameLength() const;
  std::size_t MaxValueDataLength() const;

 private:
  friend class RegistryTree;
  RegistryKey(std::string name, std::size_t depth) : name_(std::move(name)), depth_(depth) {}

  std::string name_;
  std::size_t depth_;
  bool refusesFullAccess_ = false;
  std::vector<std::unique_ptr<RegistryKey>> subkeys_;
  // Position in subkeys_ by upper-case name, so that a wide level is not scanned.
  std::unordered_map<std::string, std::size_t> subkeyIndex_;
  std::size_t maxSubkeyNameLength_ = 0;
  // Keys hold few values: they are searched in order.
  std::vector<RegistryValue> values_;
};

class RegistryTree {
 public:
  RegistryTree();

  // HKEY_LOCAL_MACHINE itself.
  RegistryKey& Root() { return *root_; }
  const RegistryKey& Root() const { return *root_; }

  // The key at `path` below the root, adding what is missing.
  RegistryKey& AddKey(std::string_view path) { return root_->AddPath(path); }

 private:
  std::unique_ptr<RegistryKey> root_;
};

}  // namespace platform::engine
