// Regional settings: the user's decimal separator, date and time formats and
// the names of days and months, asked for one at a time as the platform's
// locale-information call answers them.
#pragma once

#include "platform/machine.h"
#include "platform/win32_types.h"

namespace platform {

using LCID = DWORD;
using LCTYPE = DWORD;

// The locale of the user the process runs for.
inline constexpr LCID LOCALE_USER_DEFAULT = 0x0400;

// The kinds of setting the formatting routine reads.
inline constexpr LCTYPE LOCALE_SDECIMAL = 0x000E;     // decimal separator
inline constexpr LCTYPE LOCALE_SSHORTDATE = 0x001F;   // short date picture, e.g. "M/d/yyyy"
inline constexpr LCTYPE LOCALE_STIMEFORMAT = 0x1003;  // long time picture, e.g. "h:mm:ss tt"
inline constexpr LCTYPE LOCALE_S1159 = 0x0028;        // text for times before noon
inline constexpr LCTYPE LOCALE_S2359 = 0x0029;        // text for times from noon on
// Seven in a row each, Monday first.
inline constexpr LCTYPE LOCALE_SDAYNAME1 = 0x002A;
inline constexpr LCTYPE LOCALE_SABBREVDAYNAME1 = 0x0031;
// Twelve in a row each, January first.
inline constexpr LCTYPE LOCALE_SMONTHNAME1 = 0x0038;
inline constexpr LCTYPE LOCALE_SABBREVMONTHNAME1 = 0x0044;

class RegionalSettings {
 public:
  virtual ~RegionalSettings() = default;

  // Copies the setting's text and a terminating zero into `data` and returns
  // the number of characters copied, the zero included. With a capacity of 0
  // it copies nothing and returns the number it would copy. Returns 0 when the
  // setting is unknown, the locale is not the user's, or the text does not
  // fit `capacity`.
  virtual int GetLocaleInfoA(LCID locale, LCTYPE type, char* data, int capacity) = 0;
};

inline RegionalSettings& Regional() { return *CurrentMachine().regional; }

inline int GetLocaleInfoA(LCID locale, LCTYPE type, char* data, int capacity) {
  return Regional().GetLocaleInfoA(locale, type, data, capacity);
}

}  // namespace platform
