/*
 * Reads regional settings through one helper, Setting, which pairs each platform query with a
 * fixed fallback. The public functions differ only in the setting they ask for and the default
 * they pass. The day and month functions use their number twice, as an offset from the first
 * name's identifier and as an index into the English tables.
 */
#include "platform/runtime/format_settings.h"

#include "platform/regional.h"

namespace platform {
namespace {

constexpr const char* kDayNames[7] = {"Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday", "Sunday"};
constexpr const char* kMonthNames[12] = {"January", "February", "March",     "April",   "May",      "June",
                                         "July",    "August",   "September", "October", "November", "December"};

// The setting's text, or `fallback` when the machine does not answer. The
// buffer holds any setting the platform defines.
std::string Setting(LCTYPE type, std::string fallback) {
  char buffer[256];
  const int copied = GetLocaleInfoA(LOCALE_USER_DEFAULT, type, buffer, static_cast<int>(sizeof buffer));
  // Zero means failure. On success the count includes the terminating zero, so a setting that is
  // present but empty gives 1 and returns empty text, not the fallback.
  if (copied <= 0) return fallback;
  return std::string(buffer, static_cast<std::size_t>(copied - 1));
}

}  // namespace

std::string DecimalSeparator() { return Setting(LOCALE_SDECIMAL, "."); }
std::string ShortDateFormat() { return Setting(LOCALE_SSHORTDATE, "MM/dd/yy"); }
std::string LongTimeFormat() { return Setting(LOCALE_STIMEFORMAT, "HH:mm:ss"); }
std::string TimeAMString() { return Setting(LOCALE_S1159, "AM"); }
std::string TimePMString() { return Setting(LOCALE_S2359, "PM"); }

// The day must be 1 to 7, as nothing checks it before the table is indexed. The platform numbers
// its day names consecutively from Monday, so 7 adds 6 and reaches Sunday.
std::string LongDayName(int dayOfWeek) {
  return Setting(LOCALE_SDAYNAME1 + static_cast<LCTYPE>(dayOfWeek - 1), kDayNames[dayOfWeek - 1]);
}
std::string ShortDayName(int dayOfWeek) {
  return Setting(LOCALE_SABBREVDAYNAME1 + static_cast<LCTYPE>(dayOfWeek - 1),
                 std::string(kDayNames[dayOfWeek - 1], 3));
}
// The month must be 1 to 12, for the same reason.
std::string LongMonthName(int month) {
  return Setting(LOCALE_SMONTHNAME1 + static_cast<LCTYPE>(month - 1), kMonthNames[month - 1]);
}
std::string ShortMonthName(int month) {
  return Setting(LOCALE_SABBREVMONTHNAME1 + static_cast<LCTYPE>(month - 1), std::string(kMonthNames[month - 1], 3));
}

}  // namespace platform
