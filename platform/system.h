// Kernel services that describe the machine: memory status, system
// information, the version of the system and the computer name.
//
// The records keep the layout of the 32-bit platform: every size, count and
// address field is 32 bits wide, whatever the host's word size.
#pragma once

#include <cstdint>

#include "platform/machine.h"
#include "platform/win32_types.h"

namespace platform {

// A 32-bit size or address as the platform's records hold it.
using SIZE_T32 = DWORD;

struct MEMORYSTATUS {
  DWORD dwLength;  // the caller sets it to sizeof(MEMORYSTATUS)
  DWORD dwMemoryLoad;  // percent of physical memory in use
  SIZE_T32 dwTotalPhys;
  SIZE_T32 dwAvailPhys;
  SIZE_T32 dwTotalPageFile;
  SIZE_T32 dwAvailPageFile;
  SIZE_T32 dwTotalVirtual;  // the user part of the process's address space
  SIZE_T32 dwAvailVirtual;
};
static_assert(sizeof(MEMORYSTATUS) == 32, "MEMORYSTATUS has its platform size");

// The same figures in full 64-bit bytes, with no 32-bit limit.
using DWORDLONG = std::uint64_t;
struct MEMORYSTATUSEX {
  DWORD dwLength;  // the caller sets it to sizeof(MEMORYSTATUSEX)
  DWORD dwMemoryLoad;
  DWORDLONG ullTotalPhys;
  DWORDLONG ullAvailPhys;
  DWORDLONG ullTotalPageFile;
  DWORDLONG ullAvailPageFile;
  DWORDLONG ullTotalVirtual;
  DWORDLONG ullAvailVirtual;
  DWORDLONG ullAvailExtendedVirtual;  // always 0
};
static_assert(sizeof(MEMORYSTATUSEX) == 64, "MEMORYSTATUSEX has its platform size");

struct SYSTEM_INFO {
  WORD wProcessorArchitecture;
  WORD wReserved;
  DWORD dwPageSize;
  SIZE_T32 lpMinimumApplicationAddress;
  SIZE_T32 lpMaximumApplicationAddress;
  DWORD dwActiveProcessorMask;
  DWORD dwNumberOfProcessors;
  DWORD dwProcessorType;
  DWORD dwAllocationGranularity;
  WORD wProcessorLevel;
  WORD wProcessorRevision;
};
static_assert(sizeof(SYSTEM_INFO) == 36, "SYSTEM_INFO has its platform size");

struct OSVERSIONINFOA {
  DWORD dwOSVersionInfoSize;  // the caller sets it to sizeof(OSVERSIONINFOA)
  DWORD dwMajorVersion;
  DWORD dwMinorVersion;
  DWORD dwBuildNumber;
  DWORD dwPlatformId;
  char szCSDVersion[128];  // service-pack text, zero-terminated
};
static_assert(sizeof(OSVERSIONINFOA) == 148, "OSVERSIONINFOA has its platform size");

// Processor architectures and types.
inline constexpr WORD PROCESSOR_ARCHITECTURE_INTEL = 0;
inline constexpr WORD PROCESSOR_ARCHITECTURE_UNKNOWN = 0xFFFF;
inline constexpr DWORD PROCESSOR_INTEL_386 = 386;
inline constexpr DWORD PROCESSOR_INTEL_486 = 486;
inline constexpr DWORD PROCESSOR_INTEL_PENTIUM = 586;

// Platform families of dwPlatformId.
inline constexpr DWORD VER_PLATFORM_WIN32s = 0;
inline constexpr DWORD VER_PLATFORM_WIN32_WINDOWS = 1;  // the 95/98 family
inline constexpr DWORD VER_PLATFORM_WIN32_NT = 2;

// The computer name does not fit the buffer.
inline constexpr DWORD ERROR_BUFFER_OVERFLOW = 111;

class SystemServices {
 public:
  virtual ~SystemServices() = default;

  // Fill the record; neither reports a failure. Fields the call does not
  // know are left as the caller prepared them.
  virtual void GlobalMemoryStatus(MEMORYSTATUS* buffer) = 0;
  // Fails (0, ERROR_INVALID_PARAMETER) unless dwLength is the record's size.
  virtual BOOL GlobalMemoryStatusEx(MEMORYSTATUSEX* buffer) = 0;
  virtual void GetSystemInfo(SYSTEM_INFO* info) = 0;
  // Fails (0, ERROR_INSUFFICIENT_BUFFER) unless dwOSVersionInfoSize is the
  // record's size.
  virtual BOOL GetVersionExA(OSVERSIONINFOA* info) = 0;
  // `size` holds the buffer's capacity in characters, terminating zero
  // included. On success it receives the name's length without the zero;
  // a name that does not fit fails with ERROR_BUFFER_OVERFLOW, writes
  // nothing and sets `size` to the capacity needed.
  virtual BOOL GetComputerNameA(char* buffer, DWORD* size) = 0;
  virtual DWORD GetLastError() = 0;
};

inline SystemServices& System() { return *CurrentMachine().system; }

inline void GlobalMemoryStatus(MEMORYSTATUS* buffer) { System().GlobalMemoryStatus(buffer); }
inline BOOL GlobalMemoryStatusEx(MEMORYSTATUSEX* buffer) { return System().GlobalMemoryStatusEx(buffer); }
inline void GetSystemInfo(SYSTEM_INFO* info) { System().GetSystemInfo(info); }
inline BOOL GetVersionExA(OSVERSIONINFOA* info) { return System().GetVersionExA(info); }
inline BOOL GetComputerNameA(char* buffer, DWORD* size) { return System().GetComputerNameA(buffer, size); }

}  // namespace platform
