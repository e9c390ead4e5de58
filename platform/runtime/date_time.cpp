#include "platform/runtime/date_time.h"

#include <cmath>
#include <string>

#include "platform/runtime/convert_error.h"

namespace platform {
namespace {

constexpr std::int64_t kMillisecondsPerDay = 86'400'000;
// Days from 1 January 1970 back to day 0, 30 December 1899.
constexpr std::int64_t kDaysFrom1970 = 25'569;

bool IsLeapYear(std::int64_t year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int DaysInMonth(std::int64_t year, int month) {
  static constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && IsLeapYear(year) ? 29 : kDays[month - 1];
}

// Days since 1 January 1970 of a proleptic Gregorian date, counted in whole
// 400-year cycles of 146,097 days from 1 March of year 0.
std::int64_t DaysFromCivil(std::int64_t year, int month, int day) {
  year -= month <= 2 ? 1 : 0;
  const std::int64_t era = (year >= 0 ? year : year - 399) / 400;
  const std::int64_t yearOfEra = year - era * 400;
  const std::int64_t dayOfYear = (153 * (month > 2 ? month - 3 : month + 9) + 2) / 5 + day - 1;
  const std::int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
  return era * 146'097 + dayOfEra - 719'468;
}

struct CivilDate {
  std::int64_t year;
  int month;
  int day;
};

// The inverse of DaysFromCivil.
CivilDate CivilFromDays(std::int64_t days) {
  days += 719'468;
  const std::int64_t era = (days >= 0 ? days : days - 146'096) / 146'097;
  const std::int64_t dayOfEra = days - era * 146'097;
  const std::int64_t yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36'524 - dayOfEra / 146'096) / 365;
  const std::int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
  const std::int64_t shiftedMonth = (5 * dayOfYear + 2) / 153;  // 0 = March
  const int day = static_cast<int>(dayOfYear - (153 * shiftedMonth + 2) / 5 + 1);
  const int month = static_cast<int>(shiftedMonth < 10 ? shiftedMonth + 3 : shiftedMonth - 9);
  return {yearOfEra + era * 400 + (month <= 2 ? 1 : 0), month, day};
}

[[noreturn]] void Invalid(const std::string& what) { throw EConvertError(what); }

}  // namespace

TDateTime EncodeDate(int year, int month, int day) {
  if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 || day > DaysInMonth(year, month))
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
  const std::int64_t daysFrom1970 = day - kDaysFrom1970;
  const CivilDate date = CivilFromDays(daysFrom1970);
  // 1 January 1970 was a Thursday (4 counting from Monday as 1).
  const std::int64_t weekday = ((daysFrom1970 + 3) % 7 + 7) % 7;  // 0 = Monday
  DateTimeParts parts{};
  parts.year = static_cast<int>(date.year);
  parts.month = date.month;
  parts.day = date.day;
  parts.dayOfWeek = static_cast<int>(weekday) + 1;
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
