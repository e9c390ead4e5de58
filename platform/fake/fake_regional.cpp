/*
 * Answers locale queries from a map of texts that the constructor fills and a test may change or
 * thin out. Each query is logged before it is judged, so refused ones appear too.
 */
#include "platform/fake/fake_regional.h"

#include <cstring>

namespace platform::fake {

FakeRegionalSettings::FakeRegionalSettings() {
  static constexpr const char* kDays[7] = {"Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday", "Sunday"};
  static constexpr const char* kMonths[12] = {"January", "February", "March",     "April",   "May",      "June",
                                              "July",    "August",   "September", "October", "November", "December"};
  settings[LOCALE_SDECIMAL] = ".";
  settings[LOCALE_SSHORTDATE] = "M/d/yyyy";
  settings[LOCALE_STIMEFORMAT] = "h:mm:ss tt";
  settings[LOCALE_S1159] = "AM";
  settings[LOCALE_S2359] = "PM";
  // The constants for the names run consecutively from Monday, so an offset of 6 stores "Sunday"
  // and "Sun".
  for (LCTYPE i = 0; i < 7; ++i) {
    settings[LOCALE_SDAYNAME1 + i] = kDays[i];
    settings[LOCALE_SABBREVDAYNAME1 + i] = std::string(kDays[i], 3);
  }
  for (LCTYPE i = 0; i < 12; ++i) {
    settings[LOCALE_SMONTHNAME1 + i] = kMonths[i];
    settings[LOCALE_SABBREVMONTHNAME1 + i] = std::string(kMonths[i], 3);
  }
}

int FakeRegionalSettings::GetLocaleInfoA(LCID locale, LCTYPE type, char* data, int capacity) {
  queries.push_back(type);
  const auto found = settings.find(type);
  if (locale != LOCALE_USER_DEFAULT || found == settings.end() || capacity < 0) return 0;
  // The size includes the closing zero: "AM" needs 3. A capacity of 0 returns that 3 without
  // touching the buffer, 2 returns 0 and writes nothing, and 3 or more copies the text.
  const int needed = static_cast<int>(found->second.size()) + 1;
  if (capacity == 0) return needed;
  if (capacity < needed) return 0;
  std::memcpy(data, found->second.c_str(), static_cast<std::size_t>(needed));
  return needed;
}

}  // namespace platform::fake
