// Day numbers of the date-time values against a calendar walked day by day:
// every day from 1 January 0001 to 31 December 9999.
#include "platform/runtime/date_time.h"

#include <gtest/gtest.h>

#include "platform/runtime/convert_error.h"

namespace {

using namespace platform;

// Checks EncodeDate and DecodeDateTime against a calendar built here from the leap-year rule and
// the month lengths alone. The walk advances a day number and a weekday together and expects both
// functions to agree with them at each date. A second test expects EConvertError for dates outside
// that calendar.
bool IsLeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int DaysInMonth(int year, int month) {
  static constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // The month must be 1 to 12, as it indexes the table unchecked.
  return month == 2 && IsLeapYear(year) ? 29 : kDays[month - 1];
}

TEST(DateTime, EveryDayFromYearOneToYear9999HasTheNextDayNumberAndReadsBack) {
  std::int64_t number = kFirstDay;
  // 1 January 0001 was a Monday of the proleptic Gregorian calendar.
  int weekday = 1;
  // Tested once a year, so a broken year is still reported in full before the walk stops.
  int failures = 0;
  for (int year = 1; year <= 9999 && failures < 10; ++year) {
    for (int month = 1; month <= 12; ++month) {
      for (int day = 1; day <= DaysInMonth(year, month); ++day, ++number, weekday = weekday % 7 + 1) {
        const TDateTime encoded = EncodeDate(year, month, day);
        const DateTimeParts parts = DecodeDateTime(static_cast<TDateTime>(number));
        if (encoded != static_cast<TDateTime>(number) || parts.year != year || parts.month != month ||
            parts.day != day || parts.dayOfWeek != weekday) {
          ADD_FAILURE() << year << "-" << month << "-" << day << ": encoded " << encoded << ", day " << number
                        << " reads " << parts.year << "-" << parts.month << "-" << parts.day << " weekday "
                        << parts.dayOfWeek;
          ++failures;
        }
      }
    }
  }
  // The loop leaves the number one past the last day.
  EXPECT_EQ(number - 1, kLastDay);
  EXPECT_EQ(EncodeDate(1899, 12, 30), 0.0);
}

TEST(DateTime, DatesThatDoNotExistAreRefused) {
  struct Case {
    int year, month, day;
  };
  // 1900 is divisible by 100 but not by 400, so it has no 29 February, while 2000 has one.
  const Case cases[] = {{0, 12, 31}, {10000, 1, 1}, {2023, 2, 29}, {1900, 2, 29}, {2024, 4, 31},
                        {2024, 13, 1}, {2024, 0, 1},  {2024, 1, 0},  {2024, 1, 32}};
  for (const Case& c : cases)
    EXPECT_THROW(EncodeDate(c.year, c.month, c.day), EConvertError) << c.year << "-" << c.month << "-" << c.day;
  EXPECT_EQ(EncodeDate(2000, 2, 29), 36'585.0);
}

}  // namespace
