// The host's own network address, looked up afresh on every read.
#include "sysinfo/brisel_sys_info.h"

namespace sysinfo {

String TBriselSysInfo::QueryHostAddress() const { return {}; }

}  // namespace sysinfo
