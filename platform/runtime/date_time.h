// Date-time values: a day count whose whole part is the day (day 0 is
// 30 December 1899) and whose fraction is the time of day. For a day before
// day 0 the fraction still counts forward from midnight: -1.25 is
// 29 December 1899, 06:00.
#pragma once

#include <cstdint>

#include "platform/local_clock.h"

namespace platform {

using TDateTime = double;

// The first and the last day a date-time value may name: 1 January 0001
// and 31 December 9999 of the Gregorian calendar.
inline constexpr std::int64_t kFirstDay = -693593;
inline constexpr std::int64_t kLastDay = 2958465;

// A date-time value taken apart, to the millisecond.
struct DateTimeParts {
  int year;
  int month;      // 1 = January
  int day;
  int dayOfWeek;  // 1 = Monday ... 7 = Sunday
  int hour;
  int minute;
  int second;
  int millisecond;
};

// The day count of a Gregorian date; EConvertError for a date that does not exist
// or lies outside years 1 to 9999.
TDateTime EncodeDate(int year, int month, int day);

// The fraction of a day of a time of day; EConvertError for a field out of range.
TDateTime EncodeTime(int hour, int minute, int second, int millisecond);

// The value rounded to the nearest millisecond (halves to even) and taken
// apart; EConvertError for a value outside the days above or not a number.
DateTimeParts DecodeDateTime(TDateTime value);

// The date-time value of a calendar date and time; EConvertError when a field is
// out of range. The day of the week in `time` is not used.
TDateTime SystemTimeToDateTime(const SYSTEMTIME& time);

// The current local date and time.
TDateTime Now();

}  // namespace platform
