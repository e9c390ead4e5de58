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

// The display adapter's key, named after its driver, as the notes name it.
inline constexpr std::string_view kAdapterKeyNote = "System\\CurrentControlSet\\Services\\*\\Device0";
static_assert(kAdapterKeyNote.starts_with(reg::kAdapterKeyStart) && kAdapterKeyNote.ends_with(reg::kAdapterKeyEnd));
// The sound adapter's key, wherever the search finds it, as the notes name it.
inline constexpr std::string_view kSoundKeyNote = "SYSTEM\\CurrentControlSet\\Enum\\*";
static_assert(kSoundKeyNote.starts_with(reg::kEnumKey));

}  // namespace platform::host
