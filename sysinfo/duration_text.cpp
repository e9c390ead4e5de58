// A count of seconds as English duration text.
#include <cmath>
#include <vector>

#include "platform/runtime/format.h"
#include "sysinfo/brisel_sys_info.h"

namespace sysinfo {
namespace {

// The units above seconds, largest first. A year is 365.5 days and a month
// 31 days, fixed lengths rather than calendar ones.
struct Unit {
  std::uint64_t seconds;
  const char* one;    // the word after a count of exactly 1
  const char* other;  // the word after any other count, 0 included
};

constexpr Unit kUnits[] = {
    {3'157'920'000, " Century, ", " Centuries, "},
    {31'579'200, " Year, ", " Years, "},
    {2'678'400, " Month, ", " Months, "},
    {604'800, " Week, ", " Weeks, "},
    {86'400, " Day, ", " Days, "},
    {3'600, " Hour, ", " Hours, "},
    {60, " Minute, ", " Minutes, "},
};
constexpr std::size_t kUnitCount = std::size(kUnits);
enum UnitIndex { kCenturies, kYears, kMonths, kWeeks, kDays, kHours, kMinutes };

// A duration taken apart, largest unit first. Below 65,536 centuries every
// count fits 16 bits; the count of centuries is kept whole beyond that, so a
// longer duration still reads correctly.
struct Split {
  std::uint64_t counts[kUnitCount];
  double seconds;  // 0 to 59, whole
};

Split SplitDuration(std::uint64_t total) {
  Split split{};
  for (std::size_t i = 0; i < kUnitCount; ++i) {
    split.counts[i] = total / kUnits[i].seconds;
    total -= split.counts[i] * kUnits[i].seconds;
  }
  split.seconds = static_cast<double>(total);
  return split;
}

const char* WordFor(const Unit& unit, std::uint64_t count) { return count == 1 ? unit.one : unit.other; }

std::string Text(Boolean wholeSeconds, Boolean full, std::uint64_t total, Boolean clock) {
  const Split s = SplitDuration(total);
  const auto count = [&s](UnitIndex unit) { return static_cast<std::int64_t>(s.counts[unit]); };

  if (clock) {
    // The seconds value is whole; rounding it (halves to even) keeps it.
    const auto seconds = static_cast<std::int64_t>(std::nearbyint(s.seconds));
    if (full)
      return platform::Format("%2.2d.%2.2d.%2.2d %2.2d:%2.2d:%2.2d",
                              {count(kYears), count(kMonths), count(kDays) + 7 * count(kWeeks), count(kHours),
                               count(kMinutes), seconds});
    return platform::Format("%2.2d:%2.2d:%2.2d", {count(kHours), count(kMinutes), seconds});
  }

  // The full list shows every unit; the short list starts at the largest unit
  // whose count is not 0 and shows every unit below it.
  std::size_t first = 0;
  if (!full) {
    while (first < kUnitCount && s.counts[first] == 0) ++first;
  }
  std::string format;
  std::vector<platform::FormatArg> args;
  for (std::size_t i = first; i < kUnitCount; ++i) {
    format += "%.0d%s";
    args.emplace_back(static_cast<std::int64_t>(s.counts[i]));
    args.emplace_back(WordFor(kUnits[i], s.counts[i]));
  }
  format += wholeSeconds ? "%.0f" : "%.2f";
  format += "%s";
  args.emplace_back(s.seconds);
  args.emplace_back(s.seconds == 1 ? " Second." : " Seconds.");
  return platform::Format(format, args);
}

}  // namespace

// A negative count reads as the text of its magnitude after a minus sign.
String TBriselSysInfo::FormatDuration(Boolean wholeSeconds, Boolean full, std::int64_t seconds, Boolean clock) {
  if (seconds >= 0) return Text(wholeSeconds, full, static_cast<std::uint64_t>(seconds), clock);
  const std::uint64_t magnitude = ~static_cast<std::uint64_t>(seconds) + 1;
  return "-" + Text(wholeSeconds, full, magnitude, clock);
}

}  // namespace sysinfo
