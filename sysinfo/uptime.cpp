// Time since the machine was started, and when that was.
#include "sysinfo/brisel_sys_info.h"

namespace sysinfo {

double TBriselSysInfo::ComputeUptime(double& lastStart) {
  lastStart = 0;
  return 0;
}

void TBriselSysInfo::CollectUptime() {}

}  // namespace sysinfo
