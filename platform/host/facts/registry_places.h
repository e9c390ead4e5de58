// Where the platform keeps the facts the registry areas render from Linux
// sources: the keys below HKEY_LOCAL_MACHINE that the areas fill, and the
// values the snapshot asks for that Linux has no counterpart of, each with
// its reason.
#pragma once

#include <span>
#include <string_view>

#include "platform/registry_names.h"

namespace platform::host {

// The keys and values themselves are named in platform/registry_names.h,
// with the snapshot that reads them.

// A value the snapshot asks for that no area fills on any Linux machine,
// and why. `key` may hold "*" for one name that varies (the display
// driver's name in the adapter key).
struct AbsentValue {
  std::string_view key;
  std::string_view value;
  std::string_view reason;
};

// Every such value, in no particular order.
std::span<const AbsentValue> ValuesAbsentOnLinux();

// The entry for a value of a key, names compared as the registry compares
// them; null when the value is not absent on Linux as such.
const AbsentValue* FindAbsentValue(std::string_view key, std::string_view value);

// The keys whose name varies by machine, as the areas' origins name them.
inline constexpr std::string_view kAdapterKeyNote = reg::kAdapterKeyPattern;
inline constexpr std::string_view kSoundKeyNote = reg::kSoundKeyPattern;

}  // namespace platform::host
