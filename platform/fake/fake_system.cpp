/*
 * Copies scripted answers into the caller's records and buffers, or fails where a flag says so.
 * Every query is logged on entry, before any check, so failed ones count as well. The system calls
 * that return a BOOL also leave an error code for GetLastError, which a later success does not
 * clear.
 */
#include "platform/fake/fake_system.h"

#include <algorithm>
#include <cstring>

namespace platform::fake {

void FakeSystemServices::GlobalMemoryStatus(MEMORYSTATUS* buffer) {
  calls.emplace_back("GlobalMemoryStatus");
  if (memoryFails) return;
  // The scripted record has its own dwLength, so the caller's is kept aside and put back after the
  // copy.
  const DWORD length = buffer->dwLength;
  *buffer = memory;
  buffer->dwLength = length;
}

BOOL FakeSystemServices::GlobalMemoryStatusEx(MEMORYSTATUSEX* buffer) {
  calls.emplace_back("GlobalMemoryStatusEx");
  // The caller must set dwLength beforehand; a wrong size fails just as the flag does.
  if (memoryExFails || buffer == nullptr || buffer->dwLength != sizeof(MEMORYSTATUSEX)) {
    lastError_ = ERROR_INVALID_PARAMETER;
    return 0;
  }
  *buffer = memoryEx;
  buffer->dwLength = sizeof(MEMORYSTATUSEX);
  return 1;
}

void FakeSystemServices::GetSystemInfo(SYSTEM_INFO* info) {
  calls.emplace_back("GetSystemInfo");
  if (!systemInfoFails) *info = systemInfo;
}

BOOL FakeSystemServices::GetVersionExA(OSVERSIONINFOA* info) {
  calls.emplace_back("GetVersionExA");
  if (versionFails || info->dwOSVersionInfoSize != sizeof(OSVERSIONINFOA)) {
    lastError_ = ERROR_INSUFFICIENT_BUFFER;
    return 0;
  }
  info->dwMajorVersion = majorVersion;
  info->dwMinorVersion = minorVersion;
  info->dwBuildNumber = buildNumber;
  info->dwPlatformId = platformId;
  // Clearing first gives a shorter text its closing zero and leaves no old bytes behind it.
  std::memset(info->szCSDVersion, 0, sizeof info->szCSDVersion);
  std::memcpy(info->szCSDVersion, csdVersion.data(), std::min(csdVersion.size(), sizeof info->szCSDVersion));
  return 1;
}

BOOL FakeSystemServices::GetComputerNameA(char* buffer, DWORD* size) {
  calls.emplace_back("GetComputerNameA(" + std::to_string(*size) + ")");
  if (computerNameFails) {
    lastError_ = ERROR_ACCESS_DENIED;
    return 0;
  }
  // The size goes in as capacity and comes out as length. "VELMAR-TEST" with a capacity of 11
  // fails and reports 12, zero included; with 12 it succeeds and reports 11, zero excluded.
  if (computerName.size() + 1 > *size) {
    *size = static_cast<DWORD>(computerName.size() + 1);
    lastError_ = ERROR_BUFFER_OVERFLOW;
    return 0;
  }
  std::memcpy(buffer, computerName.c_str(), computerName.size() + 1);
  *size = static_cast<DWORD>(computerName.size());
  return 1;
}

BOOL FakeAccountServices::GetUserNameA(char* buffer, DWORD* size) {
  calls.emplace_back("GetUserNameA(" + std::to_string(*size) + ")");
  if (fails) return 0;
  // Unlike the computer name, the size reported on success also counts the zero: "tester" gives 7
  // either way.
  if (userName.size() + 1 > *size) {
    *size = static_cast<DWORD>(userName.size() + 1);
    return 0;
  }
  std::memcpy(buffer, userName.c_str(), userName.size() + 1);
  *size = static_cast<DWORD>(userName.size() + 1);
  return 1;
}

}  // namespace platform::fake
