// Small routines that turn raw sources into property text.
#include "sysinfo/brisel_sys_info.h"

namespace sysinfo {

String TBriselSysInfo::ReadFileVersion(const String&) { return {}; }

String TBriselSysInfo::WideBytesToText(const platform::BYTE*, int) { return {}; }

Integer TBriselSysInfo::QuerySetupVersion(platform::DWORD&, platform::DWORD&) { return 0; }

String TBriselSysInfo::ReadBiosString(platform::DWORD) { return {}; }

}  // namespace sysinfo
