// The formatting routine and the date-time text against scripted regional
// settings.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "platform/runtime/date_time.h"
#include "platform/fake/fake_machine.h"
#include "platform/runtime/format.h"

namespace {

using platform::DateTimeToStr;
using platform::EConvertError;
using platform::EncodeDate;
using platform::EncodeTime;
using platform::Format;
using platform::FormatArg;

class FormatTest : public ::testing::Test {
 protected:
  // Supplies the regional settings that Format and DateTimeToStr read. Each test gets a fresh one,
  // so changes to it do not leak into the next test.
  platform::fake::FakeMachine machine;
};

// Also used for the directives that have to fail; their text stays empty and is not looked at.
struct FormatCase {
  const char* format;
  std::vector<FormatArg> args;
  const char* text;
};

TEST_F(FormatTest, DirectivesPrintAsThePlatformPrintsThem) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  // A precision gives the least number of digits for integers, sign not counted (-5 becomes -005),
  // and the greatest length for texts. %u depends on the width of the argument: -1 as an int gives
  // 2^32 - 1, as a 64-bit value 2^64 - 1. 0.125 is exact in binary, so "0.13" really shows a half
  // rounded up, and -0.001 loses its sign along with its digits. In the index row the last %s
  // takes argument 1 again, and the unused "c" is no error.
  const FormatCase cases[] = {
      // Integers: a precision of 0 still prints a zero.
      {"%.0d", {0}, "0"},
      {"%.0d", {42}, "42"},
      {"%d", {-7}, "-7"},
      {"%2.2d", {5}, "05"},
      {"%2.2d", {0}, "00"},
      {"%2.2d", {123}, "123"},
      {"%.3d", {-5}, "-005"},
      {"%5d", {42}, "   42"},
      {"%-5d|", {42}, "42   |"},
      {"%d", {std::numeric_limits<std::int64_t>::min()}, "-9223372036854775808"},
      {"%u", {-1}, "4294967295"},
      {"%u", {std::int64_t{-1}}, "18446744073709551615"},
      {"%x", {255}, "FF"},
      {"%.4x", {255}, "00FF"},
      // Fixed notation, rounded half away from zero.
      {"%.0f", {59.0}, "59"},
      {"%.2f", {20.0}, "20.00"},
      {"%f", {1.5}, "1.50"},
      {"%.0f", {2.5}, "3"},
      {"%.0f", {-2.5}, "-3"},
      {"%.0f", {0.5}, "1"},
      {"%.0f", {0.4}, "0"},
      {"%.2f", {0.125}, "0.13"},
      {"%.1f", {9.96}, "10.0"},
      {"%.2f", {-0.001}, "0.00"},
      {"%.3f", {1e-10}, "0.000"},
      {"%.2f", {1e20}, "100000000000000000000.00"},
      {"%8.2f", {3.14159}, "    3.14"},
      {"%.2f", {nan}, "NAN"},
      {"%.2f", {-inf}, "-INF"},
      // Texts.
      {"%s", {"abc"}, "abc"},
      {"%.2s", {"abc"}, "ab"},
      {"%5s|%-5s|", {"ab", "cd"}, "   ab|cd   |"},
      {"%s on %s", {std::string("Laser"), "LPT1:"}, "Laser on LPT1:"},
      {"%s", {'C'}, "C"},
      {"%S", {"upper-case type"}, "upper-case type"},
      // Percent signs and argument indexes.
      {"100%%", {}, "100%"},
      // After an index the next directive takes the argument after it.
      {"%1:s %0:s %s", {"a", "b", "c"}, "b a b"},
      {"no directives", {}, "no directives"},
  };
  for (const FormatCase& c : cases) {
    SCOPED_TRACE(c.format);
    EXPECT_EQ(Format(c.format, c.args), c.text);
  }
}

TEST_F(FormatTest, FixedNotationUsesTheUsersDecimalSeparator) {
  machine.regional.settings[platform::LOCALE_SDECIMAL] = ",";
  EXPECT_EQ(Format("%.2f", {20.0}), "20,00");
  EXPECT_EQ(Format("%.0f", {20.0}), "20");
  // Only the separator inside a number is replaced; the full stop between the two %d is plain text
  // of the format.
  EXPECT_EQ(Format("%.2f and %d.%d", {1.5, 4, 7}), "1,50 and 4.7");
  machine.regional.settings[platform::LOCALE_SDECIMAL] = "\xD9\xAB";  // a separator of two bytes
  // The literal is split because a hex escape takes every hex digit that follows, so the 5 would
  // become part of it.
  EXPECT_EQ(Format("%.1f", {0.5}), "0\xD9\xAB" "5");
}

TEST_F(FormatTest, WithoutADecimalSeparatorSetItIsAFullStop) {
  machine.regional.settings.erase(platform::LOCALE_SDECIMAL);
  EXPECT_EQ(Format("%.2f", {20.0}), "20.00");
}

TEST_F(FormatTest, AMalformedDirectiveOrAWrongArgumentRaisesAConvertError) {
  // Arguments are not converted: a whole number does not serve %f, nor a floating one %d. The
  // other rows lack an argument, name an unknown type, end before the type or point past the list.
  // A width taken from the arguments with "*" is refused even when both are there.
  const FormatCase cases[] = {
      {"%d", {1.5}, ""},  {"%f", {1}, ""},     {"%s", {1}, ""}, {"%d", {"1"}, ""}, {"%d", {}, ""},
      {"%d %d", {1}, ""}, {"%q", {1}, ""},     {"%", {1}, ""},  {"%5", {1}, ""},   {"%5:d", {1}, ""},
      {"%*d", {1, 2}, ""},
  };
  for (const FormatCase& c : cases) {
    SCOPED_TRACE(c.format);
    EXPECT_THROW(Format(c.format, c.args), EConvertError);
  }
}

// 5 March 2024, a Tuesday.
const double kTuesday = EncodeDate(2024, 3, 5);

// The two patterns are put into the regional settings; the value is a day count whose fraction is
// the time of day.
struct DateTimeCase {
  const char* shortDate;
  const char* longTime;
  double value;
  const char* text;
};

TEST_F(FormatTest, DateTimeTextIsTheShortDateAndUnlessMidnightTheLongTime) {
  // Rounding and cutting are separate steps. 0.99999999999 of a day lies under a microsecond
  // before midnight, so rounding to the millisecond moves it to the next date, whereas 3.999
  // seconds are exact milliseconds and show as 03. For -1.25 the whole part gives 29 December and
  // the fraction, taken without its sign, a quarter of a day: 6:00.
  const DateTimeCase cases[] = {
      {"M/d/yyyy", "h:mm:ss tt", kTuesday + EncodeTime(14, 7, 9, 0), "3/5/2024 2:07:09 PM"},
      {"M/d/yyyy", "h:mm:ss tt", kTuesday, "3/5/2024"},
      // Midnight to the second: the milliseconds do not count.
      {"M/d/yyyy", "h:mm:ss tt", kTuesday + EncodeTime(0, 0, 0, 400), "3/5/2024"},
      {"M/d/yyyy", "h:mm:ss tt", kTuesday + EncodeTime(0, 0, 1, 0), "3/5/2024 12:00:01 AM"},
      // The twelve-hour clock: noon is 12 PM, half past midnight 12:30 AM, never 0.
      {"M/d/yyyy", "h:mm:ss tt", kTuesday + EncodeTime(12, 0, 0, 0), "3/5/2024 12:00:00 PM"},
      {"M/d/yyyy", "h:mm:ss tt", kTuesday + EncodeTime(0, 30, 0, 0), "3/5/2024 12:30:00 AM"},
      {"M/d/yyyy", "hh:mm tt", kTuesday + EncodeTime(12, 59, 0, 0), "3/5/2024 12:59 PM"},
      // Taken to the millisecond first: this is the next midnight.
      {"M/d/yyyy", "h:mm:ss tt", kTuesday + 0.99999999999, "3/6/2024"},
      {"dd.MM.yyyy", "HH:mm:ss", kTuesday + EncodeTime(9, 5, 3, 999), "05.03.2024 09:05:03"},
      {"yy-M-d", "H:m:s", kTuesday + EncodeTime(9, 5, 3, 0), "24-3-5 9:5:3"},
      {"y", "hh t", EncodeDate(2017, 1, 1) + EncodeTime(23, 0, 0, 0), "7 11 P"},
      {"dddd', den 'd. MMMM yyyy", "HH'h'mm", kTuesday + EncodeTime(8, 30, 0, 0), "Tuesday, den 5. March 2024 08h30"},
      {"ddd d MMM", "'It''s' HH:mm", kTuesday + EncodeTime(8, 30, 0, 0), "Tue 5 Mar It's 08:30"},
      {"''d''", "HH", kTuesday + EncodeTime(8, 0, 0, 0), "'5' 08"},
      {"yyyy/MM/dd g", "HH", kTuesday, "2024/03/05 A.D."},
      // Day 0, and a day before it whose fraction still counts from midnight.
      {"M/d/yyyy", "h:mm:ss tt", 0, "12/30/1899"},
      {"M/d/yyyy", "h:mm:ss tt", -1.25, "12/29/1899 6:00:00 AM"},
      {"dd.MM.yyyy", "HH:mm", static_cast<double>(platform::kFirstDay), "01.01.0001"},
      {"dd.MM.yyyy", "HH:mm", static_cast<double>(platform::kLastDay) + 0.5, "31.12.9999 12:00"},
  };
  for (const DateTimeCase& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.shortDate << " / " << c.longTime << " / " << c.value);
    // Every case sets both patterns, so none depends on the case before it.
    machine.regional.settings[platform::LOCALE_SSHORTDATE] = c.shortDate;
    machine.regional.settings[platform::LOCALE_STIMEFORMAT] = c.longTime;
    EXPECT_EQ(DateTimeToStr(c.value), c.text);
  }
}

TEST_F(FormatTest, DateTimeTextTakesTheLocalesNamesAndMarkers) {
  machine.regional.settings[platform::LOCALE_SSHORTDATE] = "dddd d MMMM";
  machine.regional.settings[platform::LOCALE_STIMEFORMAT] = "tt";
  // The names count from Monday, so + 1 is Tuesday; the months count from January, so + 2 is
  // March.
  machine.regional.settings[platform::LOCALE_SDAYNAME1 + 1] = "Dienstag";
  machine.regional.settings[platform::LOCALE_SMONTHNAME1 + 2] = "M\xC3\xA4rz";
  machine.regional.settings[platform::LOCALE_S1159] = "vorm.";
  EXPECT_EQ(DateTimeToStr(kTuesday + EncodeTime(8, 0, 0, 0)), "Dienstag 5 M\xC3\xA4rz vorm.");
}

TEST_F(FormatTest, WithoutDateAndTimeFormatsTheDefaultsApply) {
  // Removes every setting, not just the two patterns, so the text can only come from built-in
  // defaults: month first, two-digit year, 24-hour clock.
  machine.regional.settings.clear();
  EXPECT_EQ(DateTimeToStr(kTuesday + EncodeTime(14, 7, 9, 0)), "03/05/24 14:07:09");
}

TEST_F(FormatTest, AValueOutsideTheCalendarRaisesAConvertError) {
  // The first two miss the calendar by a single day. NaN compares false with both limits, so a
  // check for "too small or too large" alone would let it pass, and 1e300 does not fit a 64-bit
  // day number.
  for (const double value : {static_cast<double>(platform::kFirstDay) - 1, static_cast<double>(platform::kLastDay) + 1,
                             std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(), 1e300}) {
    SCOPED_TRACE(value);
    EXPECT_THROW(DateTimeToStr(value), EConvertError);
  }
}

TEST(DateTime, DayCountsCountFromTheThirtiethOfDecember1899) {
  EXPECT_EQ(EncodeDate(1899, 12, 30), 0);
  EXPECT_EQ(EncodeDate(1900, 1, 1), 2);
  // 1 January is day 2; 31 days of January and 28 of February later it is 2 + 59 = 61.
  EXPECT_EQ(EncodeDate(1900, 3, 1), 61);  // 1900 has no 29 February
  EXPECT_EQ(EncodeDate(2000, 1, 1), 36'526);
  EXPECT_EQ(EncodeDate(2024, 2, 29), 45'351);
  EXPECT_EQ(EncodeDate(1, 1, 1), platform::kFirstDay);
  EXPECT_EQ(EncodeDate(9999, 12, 31), platform::kLastDay);
  // Exact comparison works here because a half and a quarter have exact binary forms.
  EXPECT_EQ(EncodeTime(12, 0, 0, 0), 0.5);
  EXPECT_EQ(EncodeTime(6, 0, 0, 0), 0.25);
}

TEST(DateTime, ADateThatDoesNotExistRaisesAConvertError) {
  // 1900 is divisible by 100 but not by 400 and so is no leap year. The years 0 and 10000 lie just
  // outside the supported range.
  for (const auto& [year, month, day] : {std::tuple{2023, 2, 29}, {1900, 2, 29}, {2024, 4, 31}, {2024, 13, 1},
                                        {2024, 0, 1}, {2024, 1, 0}, {0, 12, 31}, {10000, 1, 1}}) {
    SCOPED_TRACE(::testing::Message() << year << "-" << month << "-" << day);
    EXPECT_THROW(EncodeDate(year, month, day), EConvertError);
  }
  // Hours end at 23: 24:00 is not accepted as the next midnight.
  EXPECT_THROW(EncodeTime(24, 0, 0, 0), EConvertError);
  EXPECT_THROW(EncodeTime(0, 0, 0, 1000), EConvertError);
}

TEST(DateTime, EveryDayDecodesToTheDateItWasEncodedFrom) {
  // Goes through the whole calendar, some 3.65 million days, with assertions that end the test at
  // the first wrong day. For day -1 the value is -1.75, which is 18:00 on 29 December 1899. In the
  // weekday formula below, + 7 is needed because % keeps the sign: day -6 gives -1, then 6, then
  // 7, a Sunday.
  for (std::int64_t day = platform::kFirstDay; day <= platform::kLastDay; day += 1) {
    // 18:00 of the day; before day 0 the fraction counts away from zero.
    const double value = static_cast<double>(day) + (day >= 0 ? 0.75 : -0.75);
    const platform::DateTimeParts parts = platform::DecodeDateTime(value);
    ASSERT_EQ(EncodeDate(parts.year, parts.month, parts.day), static_cast<double>(day)) << day;
    // Day 0 was a Saturday, day 6 of a week that starts on Monday.
    ASSERT_EQ(parts.dayOfWeek, ((day + 5) % 7 + 7) % 7 + 1) << day;
    ASSERT_EQ(parts.hour, 18) << day;
  }
}

TEST_F(FormatTest, NowIsTheLocalTimeAsADayCount) {
  // The third number is the weekday (2, Tuesday) and the fourth the day of the month.
  machine.clock.now = {2024, 3, 2, 5, 14, 7, 9, 250};
  EXPECT_EQ(platform::Now(), kTuesday + EncodeTime(14, 7, 9, 250));
  // Date and time have to come from one reading: with two, midnight could fall between them and
  // the result would be a day off.
  EXPECT_EQ(machine.clock.reads, 1);
}

}  // namespace
