// Duration text in all four layouts, with either decimal separator.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

#include "platform/fake/fake_machine.h"
#include "sysinfo/brisel_sys_info.h"

namespace {

using sysinfo::TBriselSysInfo;

// The members stand in a different order from the parameters of FormatDuration, which takes the
// seconds third, after the two flags wholeSeconds and full.
struct DurationCase {
  std::int64_t seconds;
  // When false, the seconds of a list text get two decimals. The clock layouts ignore it.
  bool wholeSeconds;
  // In a list, also names the leading units that are zero; in a clock text, puts years, months and
  // days in front of the time.
  bool full;
  bool clock;
  // Written with "." as decimal separator; the seconds of a text with two
  // decimals take the user's separator instead.
  const char* text;
};

// Names for the three flags, so that a row reads as a layout; a bare true or false would not show
// which flag it sets.
constexpr bool kWhole = true, kDecimals = false;
constexpr bool kFull = true, kShort = false;
constexpr bool kClock = true, kList = false;

// The rows fix the lengths of the units: a month has 31 days, a year 365.5 days (31'579'200 s) and
// a century 100 such years. So 365 days are 11 * 31 = 341 days and 24 more, written as 3 weeks and
// 3 days. The clock layout has no weeks and shows 24 days; it also drops whole centuries, and its
// short form drops whole days.
constexpr DurationCase kDurations[] = {
    // The short list with whole seconds, as the snapshot formats the uptime.
    {0, kWhole, kShort, kList, "0 Seconds."},
    {1, kWhole, kShort, kList, "1 Second."},
    {59, kWhole, kShort, kList, "59 Seconds."},
    {60, kWhole, kShort, kList, "1 Minute, 0 Seconds."},
    {61, kWhole, kShort, kList, "1 Minute, 1 Second."},
    {200, kWhole, kShort, kList, "3 Minutes, 20 Seconds."},
    {3'600, kWhole, kShort, kList, "1 Hour, 0 Minutes, 0 Seconds."},
    {3'661, kWhole, kShort, kList, "1 Hour, 1 Minute, 1 Second."},
    {86'399, kWhole, kShort, kList, "23 Hours, 59 Minutes, 59 Seconds."},
    {90'061, kWhole, kShort, kList, "1 Day, 1 Hour, 1 Minute, 1 Second."},
    {604'800, kWhole, kShort, kList, "1 Week, 0 Days, 0 Hours, 0 Minutes, 0 Seconds."},
    {1'000'000, kWhole, kShort, kList, "1 Week, 4 Days, 13 Hours, 46 Minutes, 40 Seconds."},
    {31'536'000, kWhole, kShort, kList, "11 Months, 3 Weeks, 3 Days, 0 Hours, 0 Minutes, 0 Seconds."},
    {31'579'200, kWhole, kShort, kList, "1 Year, 0 Months, 0 Weeks, 0 Days, 0 Hours, 0 Minutes, 0 Seconds."},
    {3'157'920'000, kWhole, kShort, kList,
     "1 Century, 0 Years, 0 Months, 0 Weeks, 0 Days, 0 Hours, 0 Minutes, 0 Seconds."},
    {6'315'840'000, kWhole, kShort, kList,
     "2 Centuries, 0 Years, 0 Months, 0 Weeks, 0 Days, 0 Hours, 0 Minutes, 0 Seconds."},
    {206'957'445'119'999, kWhole, kShort, kList,
     "65535 Centuries, 99 Years, 11 Months, 3 Weeks, 3 Days, 11 Hours, 59 Minutes, 59 Seconds."},
    // The other flag combinations.
    {200, kDecimals, kShort, kList, "3 Minutes, 20.00 Seconds."},
    {1, kDecimals, kShort, kList, "1.00 Second."},
    {0, kWhole, kFull, kList, "0 Centuries, 0 Years, 0 Months, 0 Weeks, 0 Days, 0 Hours, 0 Minutes, 0 Seconds."},
    {0, kWhole, kFull, kClock, "00.00.00 00:00:00"},
    {0, kWhole, kShort, kClock, "00:00:00"},
    {604'800, kWhole, kFull, kClock, "00.00.07 00:00:00"},
    {31'536'000, kWhole, kFull, kClock, "00.11.24 00:00:00"},
    {3'157'920'000, kWhole, kFull, kClock, "00.00.00 00:00:00"},
    {86'400, kWhole, kShort, kClock, "00:00:00"},
    // The layouts' own example.
    {90'061, kWhole, kFull, kClock, "00.00.01 01:01:01"},
    {90'061, kWhole, kFull, kList, "0 Centuries, 0 Years, 0 Months, 0 Weeks, 1 Day, 1 Hour, 1 Minute, 1 Second."},
    {90'061, kWhole, kShort, kClock, "01:01:01"},
    // Two decimals in the full list; the clock layouts never show decimals.
    {61, kDecimals, kFull, kList,
     "0 Centuries, 0 Years, 0 Months, 0 Weeks, 0 Days, 0 Hours, 1 Minute, 1.00 Second."},
    {61, kDecimals, kShort, kClock, "00:01:01"},
};

// Only for rows with decimals. The blank in the pattern keeps the closing full stop out, but a
// full clock text such as "00.00.00 00:00:00" contains the pattern too and would be damaged. A
// text without it comes back unchanged.
std::string WithSeparator(std::string text, const std::string& separator) {
  const std::size_t decimals = text.find(".00 ");
  if (decimals != std::string::npos) text.replace(decimals, 1, separator);
  return text;
}

class DurationTextTest : public ::testing::TestWithParam<const char*> {
 protected:
  platform::fake::FakeMachine machine;
};

TEST_P(DurationTextTest, EveryLayoutGivesItsText) {
  const std::string separator = GetParam();
  // Set before any text is made, since FormatDuration takes the separator from the machine's
  // regional settings.
  machine.regional.settings[platform::LOCALE_SDECIMAL] = separator;
  for (const DurationCase& c : kDurations) {
    SCOPED_TRACE(::testing::Message() << c.seconds << " s, whole " << c.wholeSeconds << ", full " << c.full
                                      << ", clock " << c.clock);
    const std::string expected = c.wholeSeconds ? c.text : WithSeparator(c.text, separator);
    EXPECT_EQ(TBriselSysInfo::FormatDuration(c.wholeSeconds, c.full, c.seconds, c.clock), expected);
  }
}

INSTANTIATE_TEST_SUITE_P(DecimalSeparators, DurationTextTest, ::testing::Values(".", ","));

TEST(DurationTextBeyondTheLimit, CenturiesAreCountedWholePastSixteenBits) {
  platform::fake::FakeMachine machine;
  // 65536 * 3'157'920'000 seconds, one second more than the largest row of the table; a count cut
  // to 16 bits would show 0 centuries.
  EXPECT_EQ(TBriselSysInfo::FormatDuration(true, false, 206'957'445'120'000, false),
            "65536 Centuries, 0 Years, 0 Months, 0 Weeks, 0 Days, 0 Hours, 0 Minutes, 0 Seconds.");
  EXPECT_EQ(TBriselSysInfo::FormatDuration(true, false, std::numeric_limits<std::int64_t>::max(), false),
            "2920711112 Centuries, 64 Years, 9 Months, 4 Weeks, 1 Day, 15 Hours, 30 Minutes, 7 Seconds.");
  // The same moment as the list above: 4 weeks and 1 day become 29 days, and the centuries are
  // left out.
  EXPECT_EQ(TBriselSysInfo::FormatDuration(true, true, std::numeric_limits<std::int64_t>::max(), true),
            "64.09.29 15:30:07");
}

TEST(DurationTextOfANegativeCount, IsTheMagnitudeAfterAMinusSign) {
  platform::fake::FakeMachine machine;
  // The sign stands once, before the first unit, and covers the whole text: 200 is 3 * 60 + 20.
  EXPECT_EQ(TBriselSysInfo::FormatDuration(true, false, -200, false), "-3 Minutes, 20 Seconds.");
  EXPECT_EQ(TBriselSysInfo::FormatDuration(false, false, -1, false), "-1.00 Second.");
  EXPECT_EQ(TBriselSysInfo::FormatDuration(true, false, -3'661, true), "-01:01:01");
  // The magnitude is one more than the largest 64-bit value, hence 8 seconds where that one has 7.
  // It does not fit the signed type, so a plain negation would overflow.
  EXPECT_EQ(TBriselSysInfo::FormatDuration(true, false, std::numeric_limits<std::int64_t>::min(), false),
            "-2920711112 Centuries, 64 Years, 9 Months, 4 Weeks, 1 Day, 15 Hours, 30 Minutes, 8 Seconds.");
}

}  // namespace
