#include "platform/runtime/date_time.h"

#include <chrono>
#include <cmath>
#include <string>

#include "platform/runtime/convert_error.h"

namespace platform {
namespace {

constexpr std::int64_t kMillisecondsPerDay = 86'400'000;
// Days from 1 January 1970 back to day 0, 30 December 1899.
constexpr std::int64_t kDaysFrom1970 = 25'569;

// Days since 1 January 1970 of a date of the proleptic Gregorian calendar.
std::int64_t DaysFromCivil(int year, int month, int day) {
  const std::chrono::year_month_day date{std::chrono::year(year), std::chrono::month(static_cast<unsigned>(month)),
                                         std::chrono::day(static_cast<unsigned>(day))};
  return std::chrono::sys_days(date).time_since_epoch().count();
}

[[noreturn]] void Invalid(const std::string& what) { throw EConvertError(what); }

}  // namespace

TDateTime EncodeDate(int year, int month, int day) {
  const bool exists = year >= 1 && year <= 9999 && month >= 1 && month <= 12 && day >= 1 && day <= 31 &&
                      std::chrono::year_month_day{std::chrono::year(year),
                                                  std::chrono::month(static_cast<unsigned>(month)),
                                                  std::chrono::day(static_cast<unsigned>(day))}
                          .ok();
  if (!exists)
    Invalid("invalid date " + std::to_string(year) + "-" + std::to_string(month) + "-" + std::to_string(day));
  return static_cast<TDateTime>(DaysFromCivil(year, month, day) + kDaysFrom1970);
}

TDateTime EncodeTime(int hour, int minute, int second, int millisecond) {
  if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59 || millisecond < 0 ||
      millisecond > 999)
    Invalid("invalid time of day");
  const std::int64_t milliseconds = ((hour * 60 + minute) * 60 + second) * 1000 + millisecond;
  // Divided in extended precision, stored as a double.
  return static_cast<TDateTime>(static_cast<long double>(milliseconds) / kMillisecondsPerDay);
}

DateTimeParts DecodeDateTime(TDateTime value) {
  // A day before day 0 keeps its whole part, so the first day reaches down
  // to, but not including, the day before it.
  if (!(value > static_cast<double>(kFirstDay - 1) && value < static_cast<double>(kLastDay + 1)))
    Invalid("invalid date-time value " + std::to_string(value));
  // The whole part is the day, whatever the sign; the fraction's magnitude is
  // the time of day.
  const long double whole = std::trunc(static_cast<long double>(value));
  std::int64_t day = static_cast<std::int64_t>(whole);
  const long double fraction = std::fabs(static_cast<long double>(value) - whole);
  std::int64_t millisecondOfDay = std::llrint(fraction * kMillisecondsPerDay);
  if (millisecondOfDay == kMillisecondsPerDay) {
    // Rounded up to the next midnight: onwards for a day at or after day 0,
    // back for one before it, where the fraction counts from the day before.
    millisecondOfDay = 0;
    day += value >= 0 ? 1 : -1;
    if (day > kLastDay || day < kFirstDay) Invalid("invalid date-time value " + std::to_string(value));
  }
  const std::chrono::sys_days days{std::chrono::days(day - kDaysFrom1970)};
  const std::chrono::year_month_day date(days);
  DateTimeParts parts{};
  parts.year = static_cast<int>(date.year());
  parts.month = static_cast<int>(static_cast<unsigned>(date.month()));
  parts.day = static_cast<int>(static_cast<unsigned>(date.day()));
  parts.dayOfWeek = static_cast<int>(std::chrono::weekday(days).iso_encoding());  // 1 = Monday
  parts.hour = static_cast<int>(millisecondOfDay / 3'600'000);
  parts.minute = static_cast<int>(millisecondOfDay / 60'000 % 60);
  parts.second = static_cast<int>(millisecondOfDay / 1000 % 60);
  parts.millisecond = static_cast<int>(millisecondOfDay % 1000);
  return parts;
}

TDateTime SystemTimeToDateTime(const SYSTEMTIME& time) {
  const TDateTime date = EncodeDate(time.wYear, time.wMonth, time.wDay);
  const TDateTime timeOfDay = EncodeTime(time.wHour, time.wMinute, time.wSecond, time.wMilliseconds);
  // Before day 0 the time of day still counts forward, away from zero.
  return date < 0 ? date - timeOfDay : date + timeOfDay;
}

TDateTime Now() {
  SYSTEMTIME time{};
  GetLocalTime(&time);
  return SystemTimeToDateTime(time);
}

}  // namespace platform
