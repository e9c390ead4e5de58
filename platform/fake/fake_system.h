// A scriptable stand-in for memory status, system information, version and
// computer name, and for the user name: each answer as a test sets it, or
// a failure.
#pragma once

#include <string>
#include <vector>

#include "platform/accounts.h"
#include "platform/system.h"

namespace platform::fake {

class FakeSystemServices final : public SystemServices {
 public:
  // What GlobalMemoryStatus writes, all but dwLength; unless it fails, when
  // it leaves the record as the caller prepared it.
  MEMORYSTATUS memory{};
  bool memoryFails = false;

  // What GlobalMemoryStatusEx writes, all but dwLength; unless it fails,
  // when it leaves the record as it was and returns 0.
  MEMORYSTATUSEX memoryEx{};
  bool memoryExFails = false;

  // What GetSystemInfo writes; unless it fails, when it writes nothing.
  SYSTEM_INFO systemInfo{};
  bool systemInfoFails = false;

  // What GetVersionExA writes, all but dwOSVersionInfoSize. A service-pack
  // text of 128 characters or more fills the field without a zero.
  DWORD majorVersion = 0;
  DWORD minorVersion = 0;
  DWORD buildNumber = 0;
  DWORD platformId = VER_PLATFORM_WIN32_NT;
  std::string csdVersion;
  // The call fails and writes nothing.
  bool versionFails = false;

  // The computer name; one that does not fit the caller's capacity fails.
  std::string computerName = "VELMAR-TEST";
  bool computerNameFails = false;

  // "GlobalMemoryStatus", "GlobalMemoryStatusEx", "GetSystemInfo", "GetVersionExA",
  // "GetComputerNameA(30)" (with the capacity given) in the order made.
  std::vector<std::string> calls;

  void GlobalMemoryStatus(MEMORYSTATUS* buffer) override;
  BOOL GlobalMemoryStatusEx(MEMORYSTATUSEX* buffer) override;
  void GetSystemInfo(SYSTEM_INFO* info) override;
  BOOL GetVersionExA(OSVERSIONINFOA* info) override;
  BOOL GetComputerNameA(char* buffer, DWORD* size) override;
  DWORD GetLastError() override { return lastError_; }

 private:
  DWORD lastError_ = ERROR_SUCCESS;
};

class FakeAccountServices final : public AccountServices {
 public:
  // The user's name; one that does not fit the caller's capacity fails.
  std::string userName = "tester";
  bool fails = false;

  // "GetUserNameA(30)", with the capacity given, in the order made.
  std::vector<std::string> calls;

  BOOL GetUserNameA(char* buffer, DWORD* size) override;
};

}  // namespace platform::fake
