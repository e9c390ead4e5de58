// The names of the keys and values below HKEY_LOCAL_MACHINE that the
// snapshot reads and the host's registry areas fill: one spelling for the
// reader, the writer and the report of sources, so that a name changed on
// one side only does not build. The key paths are written below the root,
// without a leading backslash, as the snapshot opens them.
#pragma once

#include <string_view>

#include "platform/registry.h"

namespace platform::reg {

// --- Keys of both families.

inline constexpr char kComputerNameKey[] = "SYSTEM\\CurrentControlSet\\Control\\ComputerName\\ActiveComputerName";
inline constexpr char kTimeZoneKey[] = "SYSTEM\\CurrentControlSet\\Control\\TimeZoneInformation";
inline constexpr char kDirectXKey[] = "SOFTWARE\\Microsoft\\DirectX";
inline constexpr char kDatabaseEngineKey[] = "SOFTWARE\\Borland\\Database Engine";
inline constexpr char kOdbcFileListKey[] = "SOFTWARE\\ODBC\\ODBCINST.INI\\ODBC Core\\FileList";

// The first processor's key, as the snapshot spells it; the host's area
// keeps the processors' key in the case of the NT family's own tree. The
// registry compares names without regard to case, so both name one key.
inline constexpr char kCentralProcessorKey[] = "HARDWARE\\DESCRIPTION\\System\\CentralProcessor";
inline constexpr char kFirstProcessorKey[] = "HARDWARE\\DESCRIPTION\\System\\CentralProcessor\\0";
inline constexpr char kFirstProcessorKeyAsRead[] = "hardware\\DESCRIPTION\\System\\CentralProcessor\\0";

// --- Keys of the NT family.

inline constexpr char kNtCurrentVersionKey[] = "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion";
inline constexpr char kNetworkCardsKey[] = "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\NetworkCards";
inline constexpr char kFirstNetworkCardKey[] = "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\NetworkCards\\1";
inline constexpr char kSystemKey[] = "HARDWARE\\DESCRIPTION\\System";
inline constexpr char kVideoMapKey[] = "HARDWARE\\DEVICEMAP\\VIDEO";
// The devices, searched for the sound adapter; each sound card has a key
// of its own below it.
inline constexpr char kEnumKey[] = "SYSTEM\\CurrentControlSet\\Enum";
// The drivers' keys; a display driver's adapter key is
// kAdapterKeyStart + its name + kAdapterKeyEnd.
inline constexpr char kServicesKey[] = "SYSTEM\\CurrentControlSet\\Services";
inline constexpr char kAdapterKeyStart[] = "System\\CurrentControlSet\\Services\\";
inline constexpr char kAdapterKeyEnd[] = "\\Device0";
// A device path of the video map names its key below "\REGISTRY\Machine\";
// the snapshot cuts the key from what follows kDevicePathMachine.
inline constexpr char kDevicePathStart[] = "\\REGISTRY\\Machine\\";
inline constexpr char kDevicePathMachine[] = "Machine\\";

// --- Keys of the 95/98 family.

inline constexpr char kWindowsCurrentVersionKey[] = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion";
inline constexpr char kMediaClassKey[] = "System\\CurrentControlSet\\Services\\Class\\MEDIA\\0000";
inline constexpr char kDisplayClassKey[] = "System\\CurrentControlSet\\Services\\Class\\Display\\0000";
inline constexpr char kDisplayClassInfoKey[] = "System\\CurrentControlSet\\Services\\Class\\Display\\0000\\INFO";
inline constexpr char kDefaultMonitorKey[] = "Enum\\Monitor\\Default_Monitor\\0001";
inline constexpr char kNetClassKey[] = "System\\CurrentControlSet\\Services\\Class\\Net\\0001";

// --- Values.

inline constexpr char kComputerName[] = "ComputerName";
inline constexpr char kStandardName[] = "StandardName";
inline constexpr char kVendorIdentifier[] = "VendorIdentifier";
// Of the first processor's key, and of the system key (the bus type).
inline constexpr char kIdentifier[] = "Identifier";
inline constexpr char kRegisteredOrganization[] = "RegisteredOrganization";
inline constexpr char kRegisteredOwner[] = "RegisteredOwner";
inline constexpr char kCurrentType[] = "CurrentType";
inline constexpr char kProductId[] = "ProductID";
// Of the 95/98 family's version key, and of the DirectX key.
inline constexpr char kVersion[] = "Version";
inline constexpr char kFunctionDesc[] = "FunctionDesc";
inline constexpr char kAudioFunction[] = "Audio";  // the FunctionDesc the search looks for
inline constexpr char kDeviceDesc[] = "DeviceDesc";
inline constexpr char kSystemBiosVersion[] = "SystemBiosVersion";
inline constexpr char kSystemBiosDate[] = "SystemBiosDate";
inline constexpr char kVideoBiosVersion[] = "VideoBiosVersion";
inline constexpr char kVideoBiosDate[] = "VideoBiosDate";
inline constexpr char kVideoDevice[] = "\\Device\\Video0";
// The display adapter's texts and memory, in its adapter key.
inline constexpr char kHardwareAdapterString[] = "HardwareInformation.AdapterString";
inline constexpr char kHardwareDacType[] = "HardwareInformation.DacType";
inline constexpr char kHardwareChipType[] = "HardwareInformation.ChipType";
inline constexpr char kHardwareMemorySize[] = "HardwareInformation.MemorySize";
inline constexpr char kDescription[] = "Description";
inline constexpr char kInstalledVersion[] = "InstalledVersion";
inline constexpr char kDllPath[] = "DLLPATH";
inline constexpr char kOdbc32Dll[] = "ODBC32.DLL";
// The 95/98 family's class keys' values.
inline constexpr char kDriverDesc[] = "DriverDesc";
inline constexpr char kDacType[] = "DACType";
inline constexpr char kChipType[] = "ChipType";
inline constexpr char kRevision[] = "Revision";
inline constexpr char kVideoMemory[] = "VideoMemory";

// The keys whose name varies by machine, as a report names them: the
// display adapter's key, named after its driver, and the sound adapter's
// key, wherever the search below kEnumKey finds it.
inline constexpr char kAdapterKeyPattern[] = "System\\CurrentControlSet\\Services\\*\\Device0";
inline constexpr char kSoundKeyPattern[] = "SYSTEM\\CurrentControlSet\\Enum\\*";

// --- The published properties the NT family's snapshot fills from one value.

// How the snapshot turns the value into its property.
enum class ValueReading {
  kText,        // a text value, as it stands
  kBinaryText,  // a binary value's bytes up to the first zero, as text
  kWideText,    // a binary value's UTF-16 bytes, as 8-bit text
  kNumber,      // a binary value of at most 4 bytes, as a number
  kFileName,    // a text value naming a file the property is read from
};

// Whether the snapshot's reading takes a value of `type`: text readings
// take text, the others binary data; a value of another type raises, and
// the property stays empty.
constexpr bool ReadingTakes(ValueReading reading, DWORD type) {
  if (reading == ValueReading::kText || reading == ValueReading::kFileName) return type == REG_SZ || type == REG_EXPAND_SZ;
  return type == REG_BINARY;
}

// What a reading takes a value as, and what a value of a type holds, in
// words.
constexpr std::string_view ReadingText(ValueReading reading) {
  return reading == ValueReading::kText || reading == ValueReading::kFileName ? "text" : "binary data";
}
constexpr std::string_view TypeText(DWORD type) {
  switch (type) {
    case REG_SZ: return "text";
    case REG_EXPAND_SZ: return "text with variables";
    case REG_MULTI_SZ: return "a list of texts";
    case REG_BINARY: return "binary data";
    case REG_DWORD: return "a number";
    default: return "data of another type";
  }
}

// The value a published property is read from, and, where the key is
// named by another value (the adapter key by the video map's device
// path), that value first.
struct PropertyValuePlace {
  std::string_view property;
  std::string_view key;
  std::string_view value;
  ValueReading reading = ValueReading::kText;
  std::string_view namingKey = {};
  std::string_view namingValue = {};
};

// Every published property the NT family's snapshot reads from the
// registry, in published order: the report of sources tells each one's
// origin from the origin its area rendered for this place. The snapshot's
// tests read each property from its place alone, so an entry that is not
// the place its step reads fails there.
inline constexpr PropertyValuePlace kPropertyValuePlaces[] = {
    {"cmpName", kComputerNameKey, kComputerName},
    {"cpuVendor", kFirstProcessorKey, kVendorIdentifier},
    {"cpuVendorID", kFirstProcessorKey, kIdentifier},
    {"osVersionName", kNtCurrentVersionKey, kCurrentType},
    {"osSerial", kNtCurrentVersionKey, kProductId},
    {"osRegOrg", kNtCurrentVersionKey, kRegisteredOrganization},
    {"osRegUser", kNtCurrentVersionKey, kRegisteredOwner},
    {"osTimeZone", kTimeZoneKey, kStandardName},
    {"vidAdapter", kAdapterKeyPattern, kHardwareAdapterString, ValueReading::kWideText, kVideoMapKey, kVideoDevice},
    {"vidDAC", kAdapterKeyPattern, kHardwareDacType, ValueReading::kWideText},
    {"vidChip", kAdapterKeyPattern, kHardwareChipType, ValueReading::kWideText, kVideoMapKey, kVideoDevice},
    {"vidMemory", kAdapterKeyPattern, kHardwareMemorySize, ValueReading::kNumber, kVideoMapKey, kVideoDevice},
    {"sndAdapter", kSoundKeyPattern, kDeviceDesc},
    {"biosName", kSystemKey, kIdentifier},
    {"biosCopyright", kSystemKey, kSystemBiosVersion, ValueReading::kBinaryText},
    {"biosDate", kSystemKey, kSystemBiosDate},
    {"biosVideoVersion", kSystemKey, kVideoBiosVersion, ValueReading::kBinaryText},
    {"biosVideoDate", kSystemKey, kVideoBiosDate},
    {"drxVersion", kDirectXKey, kVersion},
    {"netAdapter", kFirstNetworkCardKey, kDescription},
    {"dbODBCVersion", kOdbcFileListKey, kOdbc32Dll, ValueReading::kFileName},
    {"dbBDEVersion", kDatabaseEngineKey, kDllPath, ValueReading::kFileName},
};

// The place of a property's value; null for a property the registry does
// not fill.
constexpr const PropertyValuePlace* FindPropertyValuePlace(std::string_view property) {
  for (const PropertyValuePlace& place : kPropertyValuePlaces)
    if (place.property == property) return &place;
  return nullptr;
}

// --- How the names hang together.

// Whether two key paths name one key, compared as the registry compares
// the ASCII names it holds here: without regard to letter case.
constexpr bool SameKeyPath(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

// Whether `key` is the subkey `name` of `parent`.
constexpr bool IsSubKey(std::string_view key, std::string_view parent, std::string_view name) {
  return key.size() == parent.size() + 1 + name.size() && SameKeyPath(key.substr(0, parent.size()), parent) &&
         key[parent.size()] == '\\' && SameKeyPath(key.substr(parent.size() + 1), name);
}

static_assert(SameKeyPath(kFirstProcessorKeyAsRead, kFirstProcessorKey));
static_assert(IsSubKey(kFirstProcessorKey, kCentralProcessorKey, "0"));
static_assert(IsSubKey(kCentralProcessorKey, kSystemKey, "CentralProcessor"));
static_assert(IsSubKey(kFirstNetworkCardKey, kNetworkCardsKey, "1"));
static_assert(IsSubKey(kNetworkCardsKey, kNtCurrentVersionKey, "NetworkCards"));
static_assert(SameKeyPath(std::string_view(kAdapterKeyStart).substr(0, sizeof kServicesKey - 1), kServicesKey));
static_assert(std::string_view(kDevicePathStart).ends_with(kDevicePathMachine));
static_assert(std::string_view(kAdapterKeyPattern).starts_with(kAdapterKeyStart) &&
              std::string_view(kAdapterKeyPattern).ends_with(kAdapterKeyEnd));
static_assert(std::string_view(kSoundKeyPattern).starts_with(kEnumKey));

}  // namespace platform::reg
