// The system's version, the user and computer names and the time zone.
#include <cstring>

#include "platform/accounts.h"
#include "platform/system.h"
#include "sysinfo/brisel_sys_info.h"
#include "sysinfo/probes/registry_step.h"

namespace sysinfo {
namespace {

// The name buffer, and the capacity the name calls are told, terminating
// zero included: a user or computer name of 30 characters or more does not
// fit and gives an empty name, as it always has.
constexpr int kNameBufferSize = 255;
constexpr platform::DWORD kNameCapacity = 30;

// A fixed character field up to its first zero, or all of it without one.
String FieldText(const char* field, std::size_t size) { return String(field, strnlen(field, size)); }

// A name call with the name buffer: the name, or empty text when the call
// fails (the buffer is then not used).
template <typename NameCall>
String NameFrom(NameCall call) {
  char buffer[kNameBufferSize] = {};
  platform::DWORD size = kNameCapacity;
  if (!call(buffer, &size)) return {};
  return FieldText(buffer, sizeof buffer);
}

}  // namespace

void TBriselSysInfo::CollectVersion() {
  // The result is not tested: a failed call leaves the zeros.
  VersionInfo_ = {};
  VersionInfo_.dwOSVersionInfoSize = sizeof VersionInfo_;
  platform::GetVersionExA(&VersionInfo_);
  osMajorVersion_ = static_cast<Integer>(VersionInfo_.dwMajorVersion);
  osMinorVersion_ = static_cast<Integer>(VersionInfo_.dwMinorVersion);
  osBuildNumber_ = static_cast<Word>(VersionInfo_.dwBuildNumber & 0xFFFF);
  osPlatformId_ = static_cast<Integer>(VersionInfo_.dwPlatformId);
  osCSDVersion_ = FieldText(VersionInfo_.szCSDVersion, sizeof VersionInfo_.szCSDVersion);
}

void TBriselSysInfo::CollectUserName() {
  osUser_ = NameFrom(platform::GetUserNameA);
  if (osUser_.empty()) osUser_ = ".Default";
}

void TBriselSysInfo::CollectComputerName() {
  const RegistryStep step(*this, reg::kComputerNameKey);
  if (!step.Opened()) return;
  if (step.Exists(reg::kComputerName))
    cmpName_ = step.Registry().ReadString(reg::kComputerName);
  else
    cmpName_ = NameFrom(platform::GetComputerNameA);
}

void TBriselSysInfo::CollectTimeZone() {
  const RegistryStep step(*this, reg::kTimeZoneKey);
  if (!step.Opened()) return;
  step.ReadText(reg::kStandardName, osTimeZone_);
}

}  // namespace sysinfo
