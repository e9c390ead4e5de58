// A count of seconds as English duration text.
#include "sysinfo/brisel_sys_info.h"

namespace sysinfo {

String TBriselSysInfo::FormatDuration(Boolean, Boolean, std::int64_t, Boolean) { return {}; }

}  // namespace sysinfo
