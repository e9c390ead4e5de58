// The locale's date and time formats, written in the C library's conversions
// ("%d.%m.%Y"), rewritten in the platform's picture letters ("dd.MM.yyyy").
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace platform::host {

// The formats a conversion may stand for: %x, %X, %r and %c.
struct LocaleTimeFormats {
  std::string_view date;            // D_FMT
  std::string_view time;            // T_FMT
  std::string_view timeTwelveHour;  // T_FMT_AMPM
  std::string_view dateAndTime;     // D_T_FMT
};

// The longest date or time picture: the platform's locale settings hold the
// short date (LOCALE_SSHORTDATE) and the long time (LOCALE_STIMEFORMAT) in
// at most 80 characters, the terminating zero included.
inline constexpr std::size_t kMostPictureCharacters = 79;

// The picture that prints what `format` prints, or nothing when `format`
// holds a conversion the picture letters cannot express (day of the year,
// week numbers, time zones, a field width, upper-casing), or when the
// picture would be longer than kMostPictureCharacters.
//
// Exact for every conversion but these, which come as close as the letters
// allow: %e, %k and %l, padded with a blank to two characters, become the
// unpadded d, H and h; %P, the lower-case marker, becomes the marker as the
// locale writes it; an alternative era or alternative digits (%E, %O) are
// written as plain Gregorian numbers. A modifier before a conversion the C
// library does not take it with ("%Ea") is printed by the library as it
// stands, and so becomes that text in the picture.
std::optional<std::string> PictureFromConversions(std::string_view format, const LocaleTimeFormats& locale);

}  // namespace platform::host
