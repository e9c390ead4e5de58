#include <time.h>

#include <chrono>
#include <optional>

#include "platform/answer_places.h"
#include "platform/host/host_services.h"
#include "platform/host/facts/environment_files.h"
#include "platform/host/facts/library_deadline.h"
#include "platform/host/facts/failure_log.h"
#include "platform/host/facts/rendered_answers.h"
#include "platform/local_clock.h"

namespace platform {
namespace {

// The time broken down in UTC by calendar arithmetic: the C library's own
// conversion, even to UTC, reads the zone file TZ names first.
tm UtcOf(time_t seconds) {
  using namespace std::chrono;
  const sys_seconds at{std::chrono::seconds(seconds)};
  const sys_days day = floor<days>(at);
  const year_month_day date{day};
  const hh_mm_ss<std::chrono::seconds> clock{at - day};
  tm broken{};
  broken.tm_year = static_cast<int>(date.year()) - 1900;
  broken.tm_mon = static_cast<int>(static_cast<unsigned>(date.month())) - 1;
  broken.tm_mday = static_cast<int>(static_cast<unsigned>(date.day()));
  broken.tm_wday = static_cast<int>(weekday(day).c_encoding());
  broken.tm_hour = static_cast<int>(clock.hours().count());
  broken.tm_min = static_cast<int>(clock.minutes().count());
  broken.tm_sec = static_cast<int>(clock.seconds().count());
  return broken;
}

// The C library reads the zone file at its first conversion to local time.
host::BlockingLibrary zoneFile("the C library's time zone (localtime_r)");

// The wall clock broken down in the time zone the environment names (TZ,
// else the system's), to the millisecond; in UTC where TZ names a zone file
// that is no regular file.
class HostLocalClock final : public LocalClock, public host::AnsweringService {
 public:
  void GetLocalTime(SYSTEMTIME* time) override {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    tm local{};
    // The C library reads a zone file it cannot use as UTC, and so does this
    // clock where the file is a FIFO or a device that would hold it.
    // A zone file that does not answer in time (/etc/localtime a FIFO, a
    // file on a stalled network mount) gives UTC too.
    const time_t seconds = now.tv_sec;
    const std::optional<tm> zoned =
        host::UsableZone() ? host::BoundedCall<tm>(zoneFile,
                                                   [seconds] {
                                                     tm broken{};
                                                     localtime_r(&seconds, &broken);
                                                     return broken;
                                                   })
                           : std::nullopt;
    const std::string place = platform::answers::AnswerPlace(platform::answers::kGetLocalTime,
                                                             platform::answers::kSystemTime);
    if (!zoned && zoneFile.stuck()) {
      const std::string why = host::WhyUnanswered(zoneFile) + "; UTC instead";
      Render(place, host::AnswerKind::kMissing, why);
      if (!host::ThisMachineFailures().LastOf("GetLocalTime")) host::ThisMachineFailures().Add("GetLocalTime", why);
    } else {
      Render(place, host::AnswerKind::kSource,
             zoned ? "clock_gettime (CLOCK_REALTIME) in the time zone the environment names"
                   : "clock_gettime (CLOCK_REALTIME) in UTC: the zone file is no regular file");
    }
    local = zoned ? *zoned : UtcOf(now.tv_sec);
    time->wYear = static_cast<WORD>(local.tm_year + 1900);
    time->wMonth = static_cast<WORD>(local.tm_mon + 1);
    time->wDayOfWeek = static_cast<WORD>(local.tm_wday);
    time->wDay = static_cast<WORD>(local.tm_mday);
    time->wHour = static_cast<WORD>(local.tm_hour);
    time->wMinute = static_cast<WORD>(local.tm_min);
    // A leap second reads as the last second of its minute, as the platform
    // has none.
    time->wSecond = static_cast<WORD>(local.tm_sec > 59 ? 59 : local.tm_sec);
    time->wMilliseconds = static_cast<WORD>(now.tv_nsec / 1'000'000);
  }
};

}  // namespace

LocalClock& HostClock() {
  static HostLocalClock services;
  return services;
}

}  // namespace platform
