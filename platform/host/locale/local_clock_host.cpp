#include <time.h>

#include <chrono>

#include "platform/host/host_services.h"
#include "platform/host/locale/environment_files.h"
#include "platform/local_clock.h"

namespace platform {
namespace {

// The wall clock broken down in the time zone the environment names (TZ,
// else the system's), to the millisecond; in UTC where TZ names a zone file
// that is no regular file.
class HostLocalClock final : public LocalClock {
 public:
  void GetLocalTime(SYSTEMTIME* time) override {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    tm local{};
    // The C library reads a zone file it cannot use as UTC, and so does this
    // clock where the file is a FIFO or a device that would hold it.
    if (host::UsableZone()) {
      localtime_r(&now.tv_sec, &local);
    } else {
      local = UtcOf(now.tv_sec);
    }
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
