/*
 * Builds and searches the tree of keys and values. AddPath checks a path and then descends through
 * AddSubkey, which finds or creates one level at a time. The typed setters encode their data as
 * bytes and all end in SetValue, which replaces or appends. Lookups ignore letter case: subkeys go
 * through an index of upper-case names, values through a scan in order.
 */
#include "platform/registry_engine/registry_tree.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <stdexcept>

#include "platform/encoding/little_endian.h"
#include "platform/registry_engine/ansi_case.h"

namespace platform::engine {
namespace {

void CheckKeyName(std::string_view name) {
  if (name.empty() || name.size() > kMaxKeyNameLength)
    throw std::invalid_argument("a key name has 1 to 255 characters: \"" + std::string(name) + "\"");
  // A backslash separates names in a path and a zero byte ends a C string, so a key holding either
  // could not be opened by its name.
  if (name.find('\\') != std::string_view::npos || name.find('\0') != std::string_view::npos)
    throw std::invalid_argument("a key name holds no backslash or zero byte: \"" + std::string(name) + "\"");
}

// Unlike a key name, a value name may be empty, which is the default value, and may contain
// backslashes.
void CheckValueName(std::string_view name) {
  if (name.size() > kMaxValueNameLength) throw std::invalid_argument("a value name has at most 16383 characters");
  if (name.find('\0') != std::string_view::npos) throw std::invalid_argument("a value name holds no zero byte");
}

std::vector<BYTE> TextBytes(std::string_view text) {
  std::vector<BYTE> bytes(text.begin(), text.end());
  bytes.push_back(0);
  return bytes;
}

}  // namespace

RegistryKey& RegistryKey::AddSubkey(std::string_view name) {
  CheckKeyName(name);
  std::string upper = AnsiUpperCase(name);
  // An existing key keeps the spelling it was first added with, and is returned even at the depth
  // limit, since nothing is created.
  if (const auto found = subkeyIndex_.find(upper); found != subkeyIndex_.end()) return *subkeys_[found->second];
  if (depth_ >= kMaxKeyDepth) throw std::invalid_argument("keys lie at most 512 levels deep");
  subkeys_.push_back(std::unique_ptr<RegistryKey>(new RegistryKey(std::string(name), depth_ + 1)));
  // The index stores a position, which stays right because subkeys are only appended. The new key
  // was pushed just before, so it sits at size() - 1.
  subkeyIndex_.emplace(std::move(upper), subkeys_.size() - 1);
  maxSubkeyNameLength_ = std::max(maxSubkeyNameLength_, name.size());
  return *subkeys_.back();
}

RegistryKey& RegistryKey::AddPath(std::string_view path) {
  // Check the whole path first, so that a bad path adds nothing.
  std::vector<std::string_view> names;
  for (std::size_t start = 0; start < path.size();) {
    const std::size_t end = std::min(path.find('\\', start), path.size());
    names.push_back(path.substr(start, end - start));
    CheckKeyName(names.back());
    start = end + 1;
    // A backslash as the last character would otherwise end the loop unnoticed: in "A\" end is 1
    // and the size is 2. Leading and doubled backslashes yield an empty name, which CheckKeyName
    // rejects.
    if (end + 1 == path.size()) throw std::invalid_argument("a key path does not end in a backslash");
  }
  // Tested for the whole path up front, so AddSubkey cannot hit the limit halfway and leave some
  // of the keys added.
  if (depth_ + names.size() > kMaxKeyDepth) throw std::invalid_argument("keys lie at most 512 levels deep");
  RegistryKey* key = this;
  for (std::string_view name : names) key = &key->AddSubkey(name);
  return *key;
}

RegistryKey& RegistryKey::SetValue(std::string_view name, DWORD type, std::vector<BYTE> data) {
  CheckValueName(name);
  if (data.size() > std::numeric_limits<DWORD>::max()) throw std::invalid_argument("value data is at most 4 GiB");
  for (RegistryValue& value : values_) {
    if (AnsiSameText(value.name, name)) {
      // Replacing keeps the value's place in the enumeration order and the spelling of its name.
      value.type = type;
      value.data = std::move(data);
      return *this;
    }
  }
  // Appending may move the stored values, so a pointer from an earlier FindValue must not be kept
  // across this call.
  values_.push_back(RegistryValue{std::string(name), type, std::move(data)});
  return *this;
}

RegistryKey& RegistryKey::SetText(std::string_view name, std::string_view text) {
  return SetValue(name, REG_SZ, TextBytes(text));
}

RegistryKey& RegistryKey::SetExpandText(std::string_view name, std::string_view text) {
  return SetValue(name, REG_EXPAND_SZ, TextBytes(text));
}

// The texts "ab" and "c" become the six bytes a, b, 0, c, 0, 0. An empty list becomes a single
// zero.
RegistryKey& RegistryKey::SetMultiText(std::string_view name, const std::vector<std::string>& texts) {
  std::vector<BYTE> bytes;
  for (const std::string& text : texts) {
    bytes.insert(bytes.end(), text.begin(), text.end());
    bytes.push_back(0);
  }
  bytes.push_back(0);
  return SetValue(name, REG_MULTI_SZ, std::move(bytes));
}

RegistryKey& RegistryKey::SetDword(std::string_view name, DWORD value) {
  const auto bytes = LittleEndianBytes(value);
  return SetValue(name, REG_DWORD, {bytes.begin(), bytes.end()});
}

RegistryKey& RegistryKey::SetBinary(std::string_view name, std::vector<BYTE> data) {
  return SetValue(name, REG_BINARY, std::move(data));
}

RegistryKey& RegistryKey::RefuseFullAccess(bool refuses) {
  refusesFullAccess_ = refuses;
  return *this;
}

const RegistryKey* RegistryKey::FindSubkey(std::string_view name) const {
  const auto found = subkeyIndex_.find(AnsiUpperCase(name));
  return found == subkeyIndex_.end() ? nullptr : subkeys_[found->second].get();
}

const RegistryValue* RegistryKey::FindValue(std::string_view name) const {
  for (const RegistryValue& value : values_) {
    if (AnsiSameText(value.name, name)) return &value;
  }
  return nullptr;
}

// Measured afresh on each call, as is the largest data size below, where replacing a value can
// lower the result. The longest subkey name can be kept in a field because subkeys never go away.
std::size_t RegistryKey::MaxValueNameLength() const {
  std::size_t longest = 0;
  for (const RegistryValue& value : values_) longest = std::max(longest, value.name.size());
  return longest;
}

std::size_t RegistryKey::MaxValueDataLength() const {
  std::size_t largest = 0;
  for (const RegistryValue& value : values_) largest = std::max(largest, value.data.size());
  return largest;
}

// The root is made directly at depth 0, not through AddSubkey, so the keys below it start at depth
// 1.
RegistryTree::RegistryTree() : root_(new RegistryKey("HKEY_LOCAL_MACHINE", 0)) {}

}  // namespace platform::engine
