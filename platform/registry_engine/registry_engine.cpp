/*
 * Answers registry calls from an in-memory key tree. RegOpenKeyExA walks a path from an already
 * open key and records the key it reaches under a new handle value. The query and enumeration
 * calls turn that handle back into a key through KeyOf, refuse a non-null `reserved`, and copy
 * results out through the shared helpers. RegCloseKey drops the handle and leaves the tree
 * untouched, so the calls here only read keys and values.
 */
#include "platform/registry_engine/registry_engine.h"

#include <algorithm>
#include <cstring>
#include <string_view>

namespace platform::engine {
namespace {

// Error codes are unsigned DWORDs while the calls return a signed LONG, so each code passes
// through here.
constexpr LONG Status(DWORD error) { return static_cast<LONG>(error); }

constexpr LONG kSuccess = Status(ERROR_SUCCESS);

// Narrowing loses nothing for names and data: SetValue refuses data larger than a DWORD can count,
// and name lengths are capped far below that.
DWORD Count(std::size_t n) { return static_cast<DWORD>(n); }

// The key has no class name: an empty one is reported where one is asked for.
LONG ReportNoClass(char* className, DWORD* classSize) {
  if (className != nullptr) {
    if (classSize == nullptr) return Status(ERROR_INVALID_PARAMETER);
    // Even an empty class name needs room for its terminating zero, so a capacity of 0 is too
    // small.
    if (*classSize == 0) return Status(ERROR_MORE_DATA);
    className[0] = '\0';
  }
  if (classSize != nullptr) *classSize = 0;
  return kSuccess;
}

// The engine keeps no write times.
void ReportNoWriteTime(FILETIME* lastWriteTime) {
  if (lastWriteTime != nullptr) *lastWriteTime = FILETIME{0, 0};
}

// Copies `name` and its terminating zero into a buffer of `*capacity`
// characters; on success `*capacity` becomes the name's length.
LONG CopyName(const std::string& name, char* buffer, DWORD* capacity) {
  if (buffer == nullptr || capacity == nullptr) return Status(ERROR_INVALID_PARAMETER);
  // The capacity must exceed the length to leave room for the zero: "abc" fits in 4 characters but
  // not in 3. On failure both the buffer and `*capacity` stay as they were.
  if (*capacity <= name.size()) return Status(ERROR_MORE_DATA);
  std::memcpy(buffer, name.data(), name.size());
  buffer[name.size()] = '\0';
  *capacity = Count(name.size());
  return kSuccess;
}

// Reports a value's type and copies its data where the caller asks for them.
LONG CopyValue(const RegistryValue& value, DWORD* type, BYTE* data, DWORD* dataSize) {
  // Without a size there is no telling how much room `data` has. Both may be null together, which
  // asks for the type alone.
  if (data != nullptr && dataSize == nullptr) return Status(ERROR_INVALID_PARAMETER);
  if (type != nullptr) *type = value.type;
  const DWORD size = Count(value.data.size());
  if (data != nullptr) {
    // The needed size goes back to the caller for a retry, and no data is copied. For a 6-byte
    // value and a 4-byte buffer, `*dataSize` becomes 6; the type has already been reported by
    // then.
    if (*dataSize < size) {
      *dataSize = size;
      return Status(ERROR_MORE_DATA);
    }
    if (size != 0) std::memcpy(data, value.data.data(), size);
  }
  if (dataSize != nullptr) *dataSize = size;
  return kSuccess;
}

}  // namespace

const RegistryKey* RegistryEngine::KeyOf(HKEY key) const {
  // The root is never entered in handles_, so it needs no opening. Another predefined key, such as
  // HKEY_CURRENT_USER, is not recognised here and falls through to the lookup.
  if (key == HKEY_LOCAL_MACHINE) return &tree_.Root();
  const auto found = handles_.find(reinterpret_cast<std::uintptr_t>(key));
  return found == handles_.end() ? nullptr : found->second;
}

// Takes the most recently closed value first, else the next unused one: 0x100, 0x104, 0x108 and so
// on. A caller must therefore forget a handle once it is closed, since the same value may soon
// stand for another key.
HKEY RegistryEngine::NewHandle(const RegistryKey& key) {
  std::uintptr_t value;
  if (!freeHandles_.empty()) {
    value = freeHandles_.back();
    freeHandles_.pop_back();
  } else {
    value = nextHandle_;
    nextHandle_ += 4;
  }
  // Holding a plain pointer works because keys are neither moved nor removed while the tree lives.
  handles_.emplace(value, &key);
  return reinterpret_cast<HKEY>(value);
}

LONG RegistryEngine::RegOpenKeyExA(HKEY key, const char* subKey, DWORD, REGSAM desired, HKEY* result) {
  if (result == nullptr) return Status(ERROR_INVALID_PARAMETER);
  *result = nullptr;
  const RegistryKey* target = KeyOf(key);
  if (target == nullptr) return Status(ERROR_INVALID_HANDLE);

  const std::string_view path = subKey != nullptr ? subKey : "";
  if (!path.empty() && path.front() == '\\') return Status(ERROR_BAD_PATHNAME);
  for (std::size_t start = 0; start < path.size();) {
    // Without a further backslash, find gives npos and min turns it into the path's end. For "A\B"
    // the names are [0,1) and [2,3); start then becomes 4, past the size of 3, and the loop ends.
    const std::size_t end = std::min(path.find('\\', start), path.size());
    const std::string_view name = path.substr(start, end - start);
    // A single backslash may end the path; an empty name anywhere else may not.
    if (name.empty()) return Status(ERROR_BAD_PATHNAME);
    // A longer name cannot exist, whatever its case.
    if (name.size() > kMaxKeyNameLength) return Status(ERROR_FILE_NOT_FOUND);
    target = target->FindSubkey(name);
    if (target == nullptr) return Status(ERROR_FILE_NOT_FOUND);
    start = end + 1;
  }

  // Only the key finally reached is asked, not those passed on the way. Rights outside KEY_READ
  // are what it refuses: KEY_QUERY_VALUE leaves no bits and passes, KEY_SET_VALUE leaves 0x0002
  // and is denied.
  if (target->RefusesFullAccess() && (desired & ~KEY_READ) != 0) return Status(ERROR_ACCESS_DENIED);
  *result = NewHandle(*target);
  return kSuccess;
}

LONG RegistryEngine::RegCloseKey(HKEY key) {
  if (key == HKEY_LOCAL_MACHINE) return kSuccess;  // a predefined key is never closed
  const auto found = handles_.find(reinterpret_cast<std::uintptr_t>(key));
  if (found == handles_.end()) return Status(ERROR_INVALID_HANDLE);
  // The value must be saved before erase, which invalidates `found`.
  freeHandles_.push_back(found->first);
  handles_.erase(found);
  return kSuccess;
}

LONG RegistryEngine::RegQueryValueExA(HKEY key, const char* valueName, DWORD* reserved, DWORD* type, BYTE* data,
                                      DWORD* dataSize) {
  const RegistryKey* opened = KeyOf(key);
  if (opened == nullptr) return Status(ERROR_INVALID_HANDLE);
  if (reserved != nullptr) return Status(ERROR_INVALID_PARAMETER);
  const RegistryValue* value = opened->FindValue(valueName != nullptr ? valueName : "");
  if (value == nullptr) return Status(ERROR_FILE_NOT_FOUND);
  return CopyValue(*value, type, data, dataSize);
}

LONG RegistryEngine::RegQueryInfoKeyA(HKEY key, char* className, DWORD* classSize, DWORD* reserved,
                                      DWORD* subKeys, DWORD* maxSubKeyLength, DWORD* maxClassLength, DWORD* values,
                                      DWORD* maxValueNameLength, DWORD* maxValueLength,
                                      DWORD* securityDescriptorSize, FILETIME* lastWriteTime) {
  const RegistryKey* opened = KeyOf(key);
  if (opened == nullptr) return Status(ERROR_INVALID_HANDLE);
  if (reserved != nullptr) return Status(ERROR_INVALID_PARAMETER);
  // Checked before anything is written, so a failure leaves the caller's other results untouched.
  if (const LONG status = ReportNoClass(className, classSize); status != kSuccess) return status;
  if (subKeys != nullptr) *subKeys = Count(opened->SubkeyCount());
  // This length leaves out the terminating zero, so a buffer for RegEnumKeyExA needs one character
  // more.
  if (maxSubKeyLength != nullptr) *maxSubKeyLength = Count(opened->MaxSubkeyNameLength());
  if (maxClassLength != nullptr) *maxClassLength = 0;
  if (values != nullptr) *values = Count(opened->ValueCount());
  if (maxValueNameLength != nullptr) *maxValueNameLength = Count(opened->MaxValueNameLength());
  if (maxValueLength != nullptr) *maxValueLength = Count(opened->MaxValueDataLength());
  if (securityDescriptorSize != nullptr) *securityDescriptorSize = 0;
  ReportNoWriteTime(lastWriteTime);
  return kSuccess;
}

LONG RegistryEngine::RegEnumKeyExA(HKEY key, DWORD index, char* name, DWORD* nameSize, DWORD* reserved,
                                   char* className, DWORD* classSize, FILETIME* lastWriteTime) {
  const RegistryKey* opened = KeyOf(key);
  if (opened == nullptr) return Status(ERROR_INVALID_HANDLE);
  if (reserved != nullptr) return Status(ERROR_INVALID_PARAMETER);
  // Indexes run from 0 to the count less one. Subkey does no bounds check of its own, so this test
  // has to come first.
  if (index >= opened->SubkeyCount()) return Status(ERROR_NO_MORE_ITEMS);
  if (const LONG status = CopyName(opened->Subkey(index).Name(), name, nameSize); status != kSuccess) return status;
  if (const LONG status = ReportNoClass(className, classSize); status != kSuccess) return status;
  ReportNoWriteTime(lastWriteTime);
  return kSuccess;
}

LONG RegistryEngine::RegEnumValueA(HKEY key, DWORD index, char* valueName, DWORD* valueNameSize, DWORD* reserved,
                                   DWORD* type, BYTE* data, DWORD* dataSize) {
  const RegistryKey* opened = KeyOf(key);
  if (opened == nullptr) return Status(ERROR_INVALID_HANDLE);
  if (reserved != nullptr) return Status(ERROR_INVALID_PARAMETER);
  if (index >= opened->ValueCount()) return Status(ERROR_NO_MORE_ITEMS);
  const RegistryValue& value = opened->Value(index);
  // The name goes first: if it does not fit, neither type nor data is reported. If only the data
  // is too large, the name and its length have already been written.
  if (const LONG status = CopyName(value.name, valueName, valueNameSize); status != kSuccess) return status;
  return CopyValue(value, type, data, dataSize);
}

}  // namespace platform::engine
