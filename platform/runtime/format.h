// The runtime library's formatting routine and its standard date-time text.
//
// Format builds a text from a format string and arguments. A directive is
//   "%" [index ":"] ["-"] [width] ["." precision] type
// with these types:
//   d  a signed integer in decimal; the precision is the least number of
//      digits, filled with zeros after any sign. Unlike C's printf a zero
//      always prints at least one digit: "%.0d" of 0 is "0".
//   u  the same for the integer taken as unsigned (32 bits for an argument
//      of 32 bits or fewer, else 64).
//   x  the unsigned integer in upper-case hexadecimal; precision as for d.
//   f  a floating-point number in fixed notation with `precision` decimals
//      (2 when none is given) and the user's decimal separator. It is
//      rounded half away from zero on its 18 significant decimal digits.
//   s  a text; the precision is the most characters taken from it.
//   %  "%%" is one percent sign.
// The index picks the argument (from 0); the directives after it go on from
// there. The width pads the field with blanks to at least that many
// characters, in front, or behind with "-". A directive of another form, a
// missing argument or one of the wrong kind raises EConvertError.
#pragma once

#include <concepts>
#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>

#include "platform/runtime/convert_error.h"
#include "platform/runtime/date_time.h"

namespace platform {

// One argument of Format: an integer, a floating-point number or a text.
class FormatArg {
 public:
  enum class Kind { Integer, Floating, Text };

  // Not explicit: arguments convert as they are passed, as in a list of
  // arguments of any kind.
  template <std::integral T>
    requires(!std::same_as<T, bool> && !std::same_as<T, char>)
  FormatArg(T value)
      : kind_(Kind::Integer), integer_(static_cast<std::int64_t>(value)), wide_(sizeof(T) > 4) {}
  FormatArg(double value) : kind_(Kind::Floating), floating_(value) {}
  FormatArg(long double value) : kind_(Kind::Floating), floating_(value) {}
  FormatArg(char value) : kind_(Kind::Text), text_(1, value) {}
  FormatArg(const char* value) : kind_(Kind::Text), text_(value) {}
  FormatArg(std::string_view value) : kind_(Kind::Text), text_(value) {}
  FormatArg(const std::string& value) : kind_(Kind::Text), text_(value) {}
  FormatArg(bool) = delete;

  Kind kind() const { return kind_; }
  std::int64_t integer() const { return integer_; }
  // Whether the integer came from a type wider than 32 bits.
  bool wide() const { return wide_; }
  long double floating() const { return floating_; }
  const std::string& text() const { return text_; }

 private:
  Kind kind_;
  std::int64_t integer_ = 0;
  bool wide_ = false;
  long double floating_ = 0;
  std::string text_;
};

std::string Format(std::string_view format, std::span<const FormatArg> args);
inline std::string Format(std::string_view format, std::initializer_list<FormatArg> args) {
  return Format(format, std::span<const FormatArg>(args.begin(), args.size()));
}

// The user's short date of `value`, then, unless its time of day is exactly
// 00:00:00 to the second, a blank and the user's long time. The value is
// taken to the nearest millisecond first. EConvertError for a value outside
// 1 January 0001 to 31 December 9999 or not a number.
std::string DateTimeToStr(TDateTime value);

}  // namespace platform
