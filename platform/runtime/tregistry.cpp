/*
 * Opens registry keys below a chosen root, reads typed values from the open key and lists the
 * names in it. OpenKey and CloseKey change the handle and its path together, and the other methods
 * work on whatever key they left open. With no key open, ReadInteger raises, while the other reads
 * and the listings come back empty, zero or false. The sized reads ask for the size first and
 * fetch the data second.
 */
#include "platform/runtime/tregistry.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "platform/encoding/little_endian.h"

namespace platform {
namespace {

constexpr LONG kSuccess = static_cast<LONG>(ERROR_SUCCESS);

[[noreturn]] void FailedToGetData(const std::string& name) {
  throw ERegistryException("Failed to get data for '" + name + "'");
}

// Also raised when binary data does not fit the caller's buffer, not just for a wrong type.
[[noreturn]] void InvalidDataType(const std::string& name) {
  throw ERegistryException("Invalid data type for '" + name + "'");
}

struct KeyCounts {
  DWORD subKeys = 0;
  DWORD maxSubKeyLength = 0;
  DWORD values = 0;
  DWORD maxValueNameLength = 0;
};

// Turns down a null key itself, so the listing methods need no check of their own for an open key.
bool QueryCounts(HKEY key, KeyCounts& counts) {
  return key != nullptr && RegQueryInfoKeyA(key, nullptr, nullptr, nullptr, &counts.subKeys,
                                            &counts.maxSubKeyLength, nullptr, &counts.values,
                                            &counts.maxValueNameLength, nullptr, nullptr, nullptr) == kSuccess;
}

}  // namespace

// Copying is deleted, so no second accessor closes the same handle.
TRegistry::~TRegistry() { CloseKey(); }

void TRegistry::SetRootKey(HKEY root) {
  // The open key and its path belong to the old root, so they go before the root changes.
  CloseKey();
  rootKey_ = root;
}

bool TRegistry::OpenKey(const std::string& path) {
  const bool fromRoot = currentKey_ == nullptr || (!path.empty() && path.front() == '\\');
  const std::string relative = !path.empty() && path.front() == '\\' ? path.substr(1) : path;
  // The new key is opened while the old one is still open, because a relative path needs the old
  // handle and a failure must leave it in place.
  HKEY opened = nullptr;
  if (RegOpenKeyExA(fromRoot ? rootKey_ : currentKey_, relative.c_str(), 0, KEY_ALL_ACCESS, &opened) != kSuccess)
    return false;
  // Built before CloseKey, which clears currentPath_. With "Software" open, "Fonts" gives
  // "Software\Fonts", while "\System" starts again at the root and gives "System".
  const std::string openedPath = fromRoot || currentPath_.empty() ? relative : currentPath_ + "\\" + relative;
  CloseKey();
  currentKey_ = opened;
  currentPath_ = openedPath;
  return true;
}

void TRegistry::CloseKey() {
  if (currentKey_ != nullptr) {
    RegCloseKey(currentKey_);
    currentKey_ = nullptr;
  }
  currentPath_.clear();
}

bool TRegistry::ValueExists(const std::string& name) const {
  DWORD type = 0;
  DWORD size = 0;
  // With no data buffer the call reports only type and size, so a value of size 0 counts as
  // existing.
  return currentKey_ != nullptr &&
         RegQueryValueExA(currentKey_, name.c_str(), nullptr, &type, nullptr, &size) == kSuccess;
}

std::string TRegistry::ReadString(const std::string& name) const {
  DWORD type = 0;
  DWORD size = 0;
  if (currentKey_ == nullptr ||
      RegQueryValueExA(currentKey_, name.c_str(), nullptr, &type, nullptr, &size) != kSuccess || size == 0)
    return {};
  std::vector<BYTE> data(size);
  // The value was there a moment ago, so a failure now raises instead of reading as empty. The
  // type tested next is the one that came with this data.
  if (RegQueryValueExA(currentKey_, name.c_str(), nullptr, &type, data.data(), &size) != kSuccess)
    FailedToGetData(name);
  if (type != REG_SZ && type != REG_EXPAND_SZ) InvalidDataType(name);
  // The search is bounded by the size, so data stored without a terminating zero is taken whole.
  const auto end = std::find(data.begin(), data.begin() + size, BYTE{0});
  return std::string(data.begin(), end);
}

// Unlike the text and binary reads, a missing value raises. So does one longer than 4 bytes, as a
// failed read whatever its type, because the call refuses a buffer that is too small.
std::int32_t TRegistry::ReadInteger(const std::string& name) const {
  BYTE bytes[4] = {};
  DWORD type = 0;
  DWORD size = sizeof bytes;
  if (currentKey_ == nullptr ||
      RegQueryValueExA(currentKey_, name.c_str(), nullptr, &type, bytes, &size) != kSuccess)
    FailedToGetData(name);
  if (type != REG_DWORD) InvalidDataType(name);
  // A REG_DWORD shorter than 4 bytes leaves the rest of the number zero.
  return static_cast<std::int32_t>(ReadLittleEndian<std::uint32_t>(bytes));
}

int TRegistry::ReadBinaryData(const std::string& name, void* buffer, int capacity) const {
  DWORD type = 0;
  DWORD size = 0;
  if (currentKey_ == nullptr ||
      RegQueryValueExA(currentKey_, name.c_str(), nullptr, &type, nullptr, &size) != kSuccess)
    return 0;
  // A negative capacity is ruled out before the cast, which would make it a huge size. Data that
  // is too large raises and is never cut short.
  if (type != REG_BINARY || capacity < 0 || size > static_cast<DWORD>(capacity)) InvalidDataType(name);
  // size is now at most the capacity, so a value that has grown since the first query fails here
  // and does not overrun the buffer.
  if (RegQueryValueExA(currentKey_, name.c_str(), nullptr, &type, static_cast<BYTE*>(buffer), &size) != kSuccess ||
      type != REG_BINARY)
    FailedToGetData(name);
  // An empty value also gives 0; ValueExists tells it from a missing one.
  return static_cast<int>(size);
}

void TRegistry::GetKeyNames(std::vector<std::string>& list) const {
  list.clear();
  KeyCounts counts;
  if (!QueryCounts(currentKey_, counts)) return;
  // The reported maximum leaves out the terminating zero, hence the extra byte.
  std::vector<char> name(std::size_t{counts.maxSubKeyLength} + 1);
  for (DWORD index = 0; index < counts.subKeys; ++index) {
    // Reset for each entry, because the call replaces the buffer size with the length of the name
    // it returned.
    DWORD length = static_cast<DWORD>(name.size());
    // The key cannot change while it is listed on this one thread; should
    // an entry still fail, the names listed so far are what there is.
    if (RegEnumKeyExA(currentKey_, index, name.data(), &length, nullptr, nullptr, nullptr, nullptr) != kSuccess)
      return;
    list.emplace_back(name.data(), length);
  }
}

void TRegistry::GetValueNames(std::vector<std::string>& list) const {
  list.clear();
  KeyCounts counts;
  if (!QueryCounts(currentKey_, counts)) return;
  std::vector<char> name(std::size_t{counts.maxValueNameLength} + 1);
  for (DWORD index = 0; index < counts.values; ++index) {
    // As with subkeys, the length goes in as room and comes back as the name's length without its
    // zero.
    DWORD length = static_cast<DWORD>(name.size());
    if (RegEnumValueA(currentKey_, index, name.data(), &length, nullptr, nullptr, nullptr, nullptr) != kSuccess)
      return;
    list.emplace_back(name.data(), length);
  }
}

bool TRegistry::HasSubKeys() const {
  KeyCounts counts;
  return QueryCounts(currentKey_, counts) && counts.subKeys > 0;
}

}  // namespace platform
