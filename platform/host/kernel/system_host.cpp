// Memory status, system information, version and computer name of this
// machine. Not yet wired to its sources: it answers as a machine that can
// tell none of them.
#include "platform/host/host_services.h"

namespace platform {
namespace {

class HostSystemServices final : public SystemServices {
 public:
  void GlobalMemoryStatus(MEMORYSTATUS*) override {}
  void GetSystemInfo(SYSTEM_INFO*) override {}
  BOOL GetVersionExA(OSVERSIONINFOA*) override { return 0; }
  BOOL GetComputerNameA(char*, DWORD*) override { return 0; }
  DWORD GetLastError() override { return ERROR_FILE_NOT_FOUND; }
};

}  // namespace

SystemServices& HostSystem() {
  static HostSystemServices services;
  return services;
}

}  // namespace platform
