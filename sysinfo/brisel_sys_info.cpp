#include "sysinfo/brisel_sys_info.h"

#include "platform/runtime/tregistry.h"

namespace sysinfo {
namespace {

constexpr const char* kAboutBanner =
    "TBriselSysInfo 2.2 - clock rate and machine facts. Made by the Velmar developers.";

}  // namespace

platform::HMODULE SetupModuleHandle = nullptr;
platform::FARPROC SetupGetVersionEntry = nullptr;

TBriselSysInfo::TBriselSysInfo(TComponent* owner) : TComponent(owner) {
  // Forget the setup library's handle so that this snapshot looks it up
  // again; the entry address is kept until a handle is found.
  SetupModuleHandle = nullptr;
  dskSign_ = 'C';
  About_ = kAboutBanner;
  CollectSystemInfo();
}

TBriselSysInfo::~TBriselSysInfo() = default;

}  // namespace sysinfo
