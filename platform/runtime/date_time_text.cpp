// The standard date-time text: the user's short date and long time pictures
// filled in with a date-time value.
#include <string>

#include "platform/runtime/format.h"
#include "platform/runtime/format_settings.h"

namespace platform {
namespace {

std::string ZeroFilled(int value, std::size_t digits) {
  std::string text = std::to_string(value);
  if (text.size() < digits) text.insert(0, digits - text.size(), '0');
  return text;
}

std::string TwoDigits(int value) { return ZeroFilled(value, 2); }

// The text of one run of a picture letter, `count` times `letter`.
std::string Field(char letter, std::size_t count, const DateTimeParts& t) {
  const int hour12 = t.hour % 12 == 0 ? 12 : t.hour % 12;
  switch (letter) {
    case 'd':
      if (count == 1) return std::to_string(t.day);
      if (count == 2) return TwoDigits(t.day);
      return count == 3 ? ShortDayName(t.dayOfWeek) : LongDayName(t.dayOfWeek);
    case 'M':
      if (count == 1) return std::to_string(t.month);
      if (count == 2) return TwoDigits(t.month);
      return count == 3 ? ShortMonthName(t.month) : LongMonthName(t.month);
    case 'y':
      if (count == 1) return std::to_string(t.year % 10);  // the last digit alone
      if (count == 2) return TwoDigits(t.year % 100);
      return ZeroFilled(t.year, 4);
    case 'g':
      return "A.D.";  // the era of the Gregorian calendar
    case 'h':
      return count == 1 ? std::to_string(hour12) : TwoDigits(hour12);
    case 'H':
      return count == 1 ? std::to_string(t.hour) : TwoDigits(t.hour);
    case 'm':
      return count == 1 ? std::to_string(t.minute) : TwoDigits(t.minute);
    case 's':
      return count == 1 ? std::to_string(t.second) : TwoDigits(t.second);
    case 't': {
      const std::string marker = t.hour < 12 ? TimeAMString() : TimePMString();
      return count == 1 ? marker.substr(0, 1) : marker;
    }
    default:
      return std::string(count, letter);
  }
}

bool IsPictureLetter(char c) {
  return c == 'd' || c == 'M' || c == 'y' || c == 'g' || c == 'h' || c == 'H' || c == 'm' || c == 's' || c == 't';
}

// Fills in a picture. Text in single quotes stands as it is, two single
// quotes are one, and any character that is no picture letter is copied.
std::string FillPicture(const std::string& picture, const DateTimeParts& t) {
  std::string out;
  std::size_t i = 0;
  while (i < picture.size()) {
    const char c = picture[i];
    if (c == '\'') {
      ++i;
      if (i < picture.size() && picture[i] == '\'') {
        out += '\'';
        ++i;
        continue;
      }
      while (i < picture.size()) {
        if (picture[i] == '\'') {
          if (i + 1 < picture.size() && picture[i + 1] == '\'') {
            out += '\'';
            i += 2;
            continue;
          }
          ++i;
          break;
        }
        out += picture[i++];
      }
    } else if (IsPictureLetter(c)) {
      std::size_t count = 0;
      while (i < picture.size() && picture[i] == c) {
        ++count;
        ++i;
      }
      out += Field(c, count, t);
    } else {
      out += c;
      ++i;
    }
  }
  return out;
}

}  // namespace

std::string DateTimeToStr(TDateTime value) {
  const DateTimeParts parts = DecodeDateTime(value);
  std::string text = FillPicture(ShortDateFormat(), parts);
  if (parts.hour != 0 || parts.minute != 0 || parts.second != 0) text += " " + FillPicture(LongTimeFormat(), parts);
  return text;
}

}  // namespace platform
