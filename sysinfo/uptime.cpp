// Time since the machine was started, and when that was.
//
// The time-stamp counter counts from the processor's last reset, so its
// value over the ticks per second is the time since the machine started.
#include <cmath>
#include <limits>

#include "platform/runtime/date_time.h"
#include "platform/runtime/format.h"
#include "sysinfo/brisel_sys_info.h"

namespace sysinfo {
namespace {

// Seconds to days: the extended value nearest to 1/86,400.
constexpr Extended kDaysPerSecond = 1.0L / 86'400.0L;

// The uptime to the nearest whole second, halves to even. An uptime beyond
// the 64-bit range (only a rate of a few ticks per second reaches it) is
// held at the range's end.
std::int64_t WholeSeconds(double uptime) {
  constexpr double kLimit = 9'223'372'036'854'775'808.0;  // 2^63
  if (uptime >= kLimit) return std::numeric_limits<std::int64_t>::max();
  if (uptime < -kLimit) return std::numeric_limits<std::int64_t>::min();
  return std::llrint(uptime);
}

}  // namespace

// Reads the counter and the local time together, then calibrates the
// counter's rate over one second. The local time belongs to the moment the
// counter was read: taken after the calibration, it would put the last start
// a second late.
// Without a rate (no high-resolution counter, or no time-stamp counter)
// there is no uptime: both results are then not a number.
double TBriselSysInfo::ComputeUptime(double& lastStart) {
  const auto stamp = static_cast<std::int64_t>(ReadTimeStamp());
  const double now = platform::Now();
  const Extended rate = MeasureTickRate(1);
  if (rate == 0) {
    lastStart = std::numeric_limits<double>::quiet_NaN();
    return std::numeric_limits<double>::quiet_NaN();
  }
  const auto uptime = static_cast<double>(static_cast<Extended>(stamp) / rate);
  const auto uptimeDays = static_cast<double>(static_cast<Extended>(uptime) * kDaysPerSecond);
  lastStart = static_cast<double>(static_cast<Extended>(now) - static_cast<Extended>(uptimeDays));
  return uptime;
}

// Without an uptime both properties stay empty. The boot time is stored
// before the last start is turned into text, so a last start outside the
// calendar leaves only cmpLastBoot empty.
void TBriselSysInfo::CollectUptime() {
  double lastStart = 0;
  const double uptime = ComputeUptime(lastStart);
  if (std::isnan(uptime)) return;
  cmpBootTime_ = FormatDuration(true, false, WholeSeconds(uptime), false);
  cmpLastBoot_ = platform::DateTimeToStr(lastStart);
}

}  // namespace sysinfo
