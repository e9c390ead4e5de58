// Where the platform keeps the facts the registry areas render from Linux
// sources: the keys below HKEY_LOCAL_MACHINE that the areas fill, and the
// values the snapshot asks for that Linux has no counterpart of, each with
// its reason.
#pragma once

#include <span>
#include <string_view>

namespace platform::host {

// The keys the areas fill.
inline constexpr std::string_view kComputerNameKey =
    "SYSTEM\\CurrentControlSet\\Control\\ComputerName\\ActiveComputerName";
inline constexpr std::string_view kTimeZoneKey = "SYSTEM\\CurrentControlSet\\Control\\TimeZoneInformation";
inline constexpr std::string_view kSystemKey = "HARDWARE\\DESCRIPTION\\System";
inline constexpr std::string_view kProcessorsKey = "HARDWARE\\DESCRIPTION\\System\\CentralProcessor";
inline constexpr std::string_view kCurrentVersionKey = "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion";
inline constexpr std::string_view kNetworkCardsKey = "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\NetworkCards";
inline constexpr std::string_view kVideoMapKey = "HARDWARE\\DEVICEMAP\\VIDEO";
// Below it each display driver has a key of its own, named after it.
inline constexpr std::string_view kServicesKey = "SYSTEM\\CurrentControlSet\\Services";
inline constexpr std::string_view kEnumKey = "SYSTEM\\CurrentControlSet\\Enum";
inline constexpr std::string_view kOdbcFileListKey = "SOFTWARE\\ODBC\\ODBCINST.INI\\ODBC Core\\FileList";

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
// The sound adapter's key, wherever the search finds it, as the notes name it.
inline constexpr std::string_view kSoundKeyNote = "SYSTEM\\CurrentControlSet\\Enum\\*";

}  // namespace platform::host
