// The user's regional settings as the formatting routine and the date-time
// text use them. Each is read afresh from the regional settings of the
// current machine; a setting the machine does not answer takes the default
// named here, those of a machine with no locale set.
#pragma once

#include <string>

namespace platform {

// Default ".".
std::string DecimalSeparator();
// Pictures in the platform's letters. Date: d, dd, ddd, dddd (day, two
// digits, short and long day name), M, MM, MMM, MMMM (the same for the
// month), y, yy, yyyy (the year's last digit, last two, all four), g (era).
// Time: h, hh (12-hour clock), H, HH (24-hour clock), m, mm, s, ss, t, tt
// (the marker's first character, the whole marker). Text in single quotes
// stands as it is, two single quotes are one, and any other character is
// copied. Defaults "MM/dd/yy" and "HH:mm:ss".
std::string ShortDateFormat();
std::string LongTimeFormat();
// Defaults "AM" and "PM".
std::string TimeAMString();
std::string TimePMString();
// `dayOfWeek` 1 = Monday ... 7 = Sunday; `month` 1 = January. Defaults the
// English names ("Monday", "Mon", "January", "Jan").
std::string LongDayName(int dayOfWeek);
std::string ShortDayName(int dayOfWeek);
std::string LongMonthName(int month);
std::string ShortMonthName(int month);

}  // namespace platform
