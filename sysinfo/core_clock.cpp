// The clock the cores really run at, beside the counter's rate.
#include "platform/processor.h"
#include "sysinfo/brisel_sys_info.h"

namespace sysinfo {

using namespace platform;

Extended TBriselSysInfo::MeasureCoreClockMHz() const { return 0; }

Boolean TBriselSysInfo::CounterRunsAtConstantRate() const {
  if (CPUID(0x8000'0000u).eax < 0x8000'0007u) return false;
  return (CPUID(0x8000'0007u).edx & CPUID_FEATURE_INVARIANT_TSC) != 0;
}

}  // namespace sysinfo
