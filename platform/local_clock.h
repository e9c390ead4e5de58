// The current local date and time.
#pragma once

#include "platform/machine.h"
#include "platform/win32_types.h"

namespace platform {

// A calendar date and time of day, field by field.
struct SYSTEMTIME {
  WORD wYear;
  WORD wMonth;      // 1 = January
  WORD wDayOfWeek;  // 0 = Sunday
  WORD wDay;
  WORD wHour;
  WORD wMinute;
  WORD wSecond;
  WORD wMilliseconds;
};

class LocalClock {
 public:
  virtual ~LocalClock() = default;

  // The current date and time in the user's time zone.
  virtual void GetLocalTime(SYSTEMTIME* time) = 0;
};

inline LocalClock& Clock() { return *CurrentMachine().clock; }

inline void GetLocalTime(SYSTEMTIME* time) { Clock().GetLocalTime(time); }

}  // namespace platform
