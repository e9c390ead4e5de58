// The fields of the platform calls' answers that the snapshot publishes a
// property from, named once for the host services that render each answer's
// origin and the report of sources that tells it: the analogue, for calls,
// of the registry value places in registry_names.h.
#pragma once

#include <string>
#include <string_view>

namespace platform::answers {

// --- Calls, as the platform names them.

inline constexpr char kGlobalMemoryStatus[] = "GlobalMemoryStatus";
inline constexpr char kGetSystemInfo[] = "GetSystemInfo";
inline constexpr char kGetVersionEx[] = "GetVersionExA";
inline constexpr char kGetComputerName[] = "GetComputerNameA";
inline constexpr char kGetUserName[] = "GetUserNameA";
inline constexpr char kGetDeviceCaps[] = "GetDeviceCaps";
inline constexpr char kGetDriveType[] = "GetDriveTypeA";
inline constexpr char kGetDiskFreeSpace[] = "GetDiskFreeSpaceA";
inline constexpr char kGetVolumeInformation[] = "GetVolumeInformationA";
inline constexpr char kGetModuleHandle[] = "GetModuleHandleA";
inline constexpr char kGethostbyname[] = "gethostbyname";
inline constexpr char kGetLocalTime[] = "GetLocalTime";
inline constexpr char kWaveOutGetDevCaps[] = "waveOutGetDevCapsA";
inline constexpr char kWaveInGetDevCaps[] = "waveInGetDevCapsA";
inline constexpr char kMidiOutGetDevCaps[] = "midiOutGetDevCapsA";
inline constexpr char kMidiInGetDevCaps[] = "midiInGetDevCapsA";
inline constexpr char kAuxGetDevCaps[] = "auxGetDevCapsA";
inline constexpr char kMixerGetDevCaps[] = "mixerGetDevCapsA";
inline constexpr char kEnumPrinters[] = "EnumPrintersA";
// Asked of the file a registry value names (ValueReading::kFileName in
// registry_names.h), with that file as the argument as the value holds it:
// "GetFileVersionInfoSizeA(C:\BDE\IDAPI32.DLL).result".
inline constexpr char kGetFileVersionInfoSize[] = "GetFileVersionInfoSizeA";

// --- Fields.

inline constexpr char kProductName[] = "szPname";
// The printer list's entries are the listed printers' names; the entry
// the list makes current is the one published.
inline constexpr char kPrinterName[] = "pPrinterName";
// What a call returns, where its answer is no record.
inline constexpr char kResult[] = "result";
// The name buffer of the name calls.
inline constexpr char kNameBuffer[] = "lpBuffer";

// MEMORYSTATUS.
inline constexpr char kMemoryLoad[] = "dwMemoryLoad";
inline constexpr char kTotalPhys[] = "dwTotalPhys";
inline constexpr char kAvailPhys[] = "dwAvailPhys";
inline constexpr char kTotalPageFile[] = "dwTotalPageFile";
inline constexpr char kAvailPageFile[] = "dwAvailPageFile";
inline constexpr char kTotalVirtual[] = "dwTotalVirtual";
inline constexpr char kAvailVirtual[] = "dwAvailVirtual";

// SYSTEM_INFO.
inline constexpr char kProcessorArchitecture[] = "wProcessorArchitecture";
inline constexpr char kPageSize[] = "dwPageSize";
inline constexpr char kMinimumApplicationAddress[] = "lpMinimumApplicationAddress";
inline constexpr char kMaximumApplicationAddress[] = "lpMaximumApplicationAddress";
inline constexpr char kActiveProcessorMask[] = "dwActiveProcessorMask";
inline constexpr char kNumberOfProcessors[] = "dwNumberOfProcessors";
inline constexpr char kProcessorType[] = "dwProcessorType";
inline constexpr char kAllocationGranularity[] = "dwAllocationGranularity";
inline constexpr char kProcessorLevel[] = "wProcessorLevel";
inline constexpr char kProcessorRevision[] = "wProcessorRevision";

// OSVERSIONINFOA.
inline constexpr char kMajorVersion[] = "dwMajorVersion";
inline constexpr char kMinorVersion[] = "dwMinorVersion";
inline constexpr char kBuildNumber[] = "dwBuildNumber";
inline constexpr char kPlatformId[] = "dwPlatformId";
inline constexpr char kCSDVersion[] = "szCSDVersion";

// The device capabilities asked of the screen, by their index's name.
inline constexpr char kHorzRes[] = "HORZRES";
inline constexpr char kVertRes[] = "VERTRES";
inline constexpr char kBitsPixel[] = "BITSPIXEL";

// The free-space query's counts.
inline constexpr char kSectorsPerCluster[] = "lpSectorsPerCluster";
inline constexpr char kBytesPerSector[] = "lpBytesPerSector";
inline constexpr char kNumberOfFreeClusters[] = "lpNumberOfFreeClusters";
inline constexpr char kTotalNumberOfClusters[] = "lpTotalNumberOfClusters";

// The volume query's answers.
inline constexpr char kVolumeNameBuffer[] = "lpVolumeNameBuffer";
inline constexpr char kVolumeSerialNumber[] = "lpVolumeSerialNumber";
inline constexpr char kFileSystemFlags[] = "lpFileSystemFlags";
inline constexpr char kFileSystemNameBuffer[] = "lpFileSystemNameBuffer";

// The host entry's address list.
inline constexpr char kAddressList[] = "h_addr_list";
// The local time's record.
inline constexpr char kSystemTime[] = "lpSystemTime";

// The module the snapshot looks for among those loaded, and the answer
// place of that look-up ("GetModuleHandleA(dsetup.dll).result").
inline constexpr char kSetupLibrary[] = "dsetup.dll";

// What a call's answer is asked about: nothing more than the call, the
// drive the component selected (its root, "C:\"), or the setup library
// (kSetupLibrary).
enum class Argument { kNone, kSelectedDrive, kSetupModule };

// The answer field a published property is read from.
struct PropertyAnswerPlace {
  std::string_view property;
  std::string_view call;
  std::string_view field;
  Argument argument = Argument::kNone;
};

// Every published property the snapshot reads from a platform call's
// answer, in published order.
inline constexpr PropertyAnswerPlace kPropertyAnswerPlaces[] = {
    {"cmpName", kGetComputerName, kNameBuffer},
    {"cmpIPAddress", kGethostbyname, kAddressList},
    {"cmpLastBoot", kGetLocalTime, kSystemTime},
    {"cpuArchitecture", kGetSystemInfo, kProcessorArchitecture},
    {"cpuType", kGetSystemInfo, kProcessorType},
    {"cpuActiveMask", kGetSystemInfo, kActiveProcessorMask},
    {"cpuNumber", kGetSystemInfo, kNumberOfProcessors},
    {"cpuLevel", kGetSystemInfo, kProcessorLevel},
    {"cpuRevision", kGetSystemInfo, kProcessorRevision},
    {"osMajorVersion", kGetVersionEx, kMajorVersion},
    {"osMinorVersion", kGetVersionEx, kMinorVersion},
    {"osBuildNumber", kGetVersionEx, kBuildNumber},
    {"osPlatformId", kGetVersionEx, kPlatformId},
    {"osCSDVersion", kGetVersionEx, kCSDVersion},
    {"osMinApplicationAddress", kGetSystemInfo, kMinimumApplicationAddress},
    {"osMaxApplicationAddress", kGetSystemInfo, kMaximumApplicationAddress},
    {"osUser", kGetUserName, kNameBuffer},
    {"vidHorzRes", kGetDeviceCaps, kHorzRes},
    {"vidVertRes", kGetDeviceCaps, kVertRes},
    {"vidColorDepth", kGetDeviceCaps, kBitsPixel},
    {"sndWaveIn", kWaveInGetDevCaps, kProductName},
    {"sndWaveOut", kWaveOutGetDevCaps, kProductName},
    {"sndMIDIIn", kMidiInGetDevCaps, kProductName},
    {"sndMIDIOut", kMidiOutGetDevCaps, kProductName},
    {"sndAUX", kAuxGetDevCaps, kProductName},
    {"sndMixer", kMixerGetDevCaps, kProductName},
    {"prnName", kEnumPrinters, kPrinterName},
    {"memTotalPhys", kGlobalMemoryStatus, kTotalPhys},
    {"memFreePhys", kGlobalMemoryStatus, kAvailPhys},
    {"memTotalVirtual", kGlobalMemoryStatus, kTotalVirtual},
    {"memFreeVirtual", kGlobalMemoryStatus, kAvailVirtual},
    {"memTotalPageFile", kGlobalMemoryStatus, kTotalPageFile},
    {"memFreePageFile", kGlobalMemoryStatus, kAvailPageFile},
    {"memMemUsage", kGlobalMemoryStatus, kMemoryLoad},
    {"memPageSize", kGetSystemInfo, kPageSize},
    {"memAllocationGranularity", kGetSystemInfo, kAllocationGranularity},
    {"dskMediaPresent", kGetDiskFreeSpace, kResult, Argument::kSelectedDrive},
    {"dskDiskCount", kGetDriveType, kResult},
    {"dskFreeSpace", kGetDiskFreeSpace, kNumberOfFreeClusters, Argument::kSelectedDrive},
    {"dskTotalSpace", kGetDiskFreeSpace, kTotalNumberOfClusters, Argument::kSelectedDrive},
    {"dskCompressed", kGetVolumeInformation, kFileSystemFlags, Argument::kSelectedDrive},
    {"dskSectorsPerCluster", kGetDiskFreeSpace, kSectorsPerCluster, Argument::kSelectedDrive},
    {"dskBytesPerSector", kGetDiskFreeSpace, kBytesPerSector, Argument::kSelectedDrive},
    {"dskTotalClusters", kGetDiskFreeSpace, kTotalNumberOfClusters, Argument::kSelectedDrive},
    {"dskFileSystem", kGetVolumeInformation, kFileSystemNameBuffer, Argument::kSelectedDrive},
    {"dskSerialNumber", kGetVolumeInformation, kVolumeSerialNumber, Argument::kSelectedDrive},
    {"dskVolumeLabel", kGetVolumeInformation, kVolumeNameBuffer, Argument::kSelectedDrive},
    {"dskMediaType", kGetDriveType, kResult, Argument::kSelectedDrive},
    {"dskAvailableDisks", kGetDriveType, kResult},
    {"drxVersion", kGetModuleHandle, kResult, Argument::kSetupModule},
};

// The place of a property's answer field; null for a property no call's
// answer fills.
constexpr const PropertyAnswerPlace* FindPropertyAnswerPlace(std::string_view property) {
  for (const PropertyAnswerPlace& place : kPropertyAnswerPlaces)
    if (place.property == property) return &place;
  return nullptr;
}

// An answer's place as the rendered origins are kept by: "call.field", or
// "call(argument).field" for an answer about one thing ("C:\").
inline std::string AnswerPlace(std::string_view call, std::string_view field, std::string_view argument = {}) {
  std::string place(call);
  if (!argument.empty()) place += "(" + std::string(argument) + ")";
  return place + "." + std::string(field);
}

}  // namespace platform::answers
