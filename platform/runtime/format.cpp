/*
 * Builds text from a format string by copying the literal stretches and replacing each directive
 * with its argument. Format parses a directive into a Directive, checks the argument's kind and
 * hands it to Integer or Fixed, or cuts the text itself; Padded then applies the width to the
 * finished field. The position of the next argument carries over from directive to directive, and
 * an index resets it. Malformed input ends in Invalid, which throws, so a caller gets the whole
 * text or none.
 */
#include "platform/runtime/format.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "platform/runtime/format_settings.h"

namespace platform {
namespace {

// Significant decimal digits an extended-precision number is printed with.
constexpr int kSignificantDigits = 18;

// A precision of -1 must stay distinct from 0: "%f" shows two decimals but "%.0f" none, and "%s"
// takes the whole text but "%.0s" nothing.
struct Directive {
  bool leftAlign = false;
  int width = 0;
  int precision = -1;  // none given
  char type = 0;       // lower case
};

[[noreturn]] void Invalid(std::string_view format) {
  throw EConvertError("invalid format or argument for format '" + std::string(format) + "'");
}

// The remainders come lowest digit first, so each goes in at the front: 255 in base 16 gives "F",
// then "FF". The loop body runs before the test so that 0 yields "0", not an empty text.
std::string Digits(std::uint64_t value, unsigned base) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string digits;
  do {
    digits.insert(digits.begin(), kDigits[value % base]);
    value /= base;
  } while (value != 0);
  return digits;
}

std::string ZeroFilled(std::string digits, int precision) {
  // The size is cast to int to keep the comparison signed; otherwise a precision of -1 would turn
  // into a huge unsigned number and ask for that many zeros.
  if (precision > static_cast<int>(digits.size()))
    digits.insert(0, static_cast<std::size_t>(precision) - digits.size(), '0');
  return digits;
}

// FormatArg stores integers sign-extended to 64 bits, so a narrow argument is cut back to 32
// first. An int of -1 prints as FFFFFFFF with "%x", a 64-bit -1 as sixteen F's.
std::uint64_t Unsigned(const FormatArg& arg) {
  return arg.wide() ? static_cast<std::uint64_t>(arg.integer())
                    : static_cast<std::uint64_t>(static_cast<std::uint32_t>(arg.integer()));
}

std::string Integer(const FormatArg& arg, const Directive& d) {
  if (d.type == 'd') {
    const std::int64_t value = arg.integer();
    // Negating in unsigned arithmetic also works for the lowest 64-bit value, whose magnitude has
    // no signed counterpart.
    const std::uint64_t magnitude =
        value < 0 ? ~static_cast<std::uint64_t>(value) + 1 : static_cast<std::uint64_t>(value);
    // The sign goes on after the zeros, so it does not count toward the precision: -5 with "%.3d"
    // is "-005".
    return (value < 0 ? "-" : "") + ZeroFilled(Digits(magnitude, 10), d.precision);
  }
  return ZeroFilled(Digits(Unsigned(arg), d.type == 'x' ? 16 : 10), d.precision);
}

// Adds one to a string of decimal digits.
void Increment(std::string& digits) {
  // Trailing nines turn to zeros until a digit can take the carry. If all were nines the text
  // grows by one digit: "99" becomes "100".
  std::size_t i = digits.size();
  while (i > 0 && digits[i - 1] == '9') digits[--i] = '0';
  if (i == 0) {
    digits.insert(digits.begin(), '1');
  } else {
    ++digits[i - 1];
  }
}

// Fixed notation: the value's 18 significant digits, rounded half away from
// zero at the last decimal shown.
std::string Fixed(long double value, int decimals, const std::string& separator) {
  // These two have no digits for the parsing below, so they return early. The precision does not
  // affect them, but Format still pads them.
  if (std::isnan(value)) return "NAN";
  if (std::isinf(value)) return value < 0 ? "-INF" : "INF";

  // The magnitude is 0.DDD... times 10 to the power (exponent + 1).
  char scientific[64];
  // Taking the magnitude guarantees that the first character is a digit; the sign is added at the
  // end.
  std::snprintf(scientific, sizeof scientific, "%.*Le", kSignificantDigits - 1, std::fabs(value));
  std::string significant(1, scientific[0]);
  significant.append(scientific + 2, static_cast<std::size_t>(kSignificantDigits - 1));
  // The offset of 20 skips the first digit, the point, 17 more digits and the "e", leaving the
  // signed exponent.
  const int exponent = significant[0] == '0' ? 0 : std::atoi(scientific + kSignificantDigits + 2);

  // The magnitude times 10^decimals, to the nearest whole number: its first
  // `kept` significant digits, rounded on the next one.
  const long kept = static_cast<long>(exponent) + 1 + decimals;
  std::string scaled;
  // No digit is kept here. With no decimals, 0.5 has exponent -1, so kept is 0 and its leading 5
  // rounds up to "1"; 0.05 has kept -1 and gives "0".
  if (kept <= 0) {
    scaled = kept == 0 && significant[0] >= '5' ? "1" : "0";
  } else if (kept < kSignificantDigits) {
    scaled = significant.substr(0, static_cast<std::size_t>(kept));
    if (significant[static_cast<std::size_t>(kept)] >= '5') Increment(scaled);
  } else {
    // More places are wanted than there are digits, so zeros fill the rest and nothing is rounded.
    scaled = significant + std::string(static_cast<std::size_t>(kept - kSignificantDigits), '0');
  }
  const std::size_t first = std::min(scaled.find_first_not_of('0'), scaled.size());
  const bool zero = first == scaled.size();
  scaled.erase(0, first);
  // Leaves at least one digit before the separator. 0.25 with one decimal keeps "2", rounds to
  // "3", is filled to "03" and prints as "0.3".
  if (scaled.size() < static_cast<std::size_t>(decimals) + 1)
    scaled.insert(0, static_cast<std::size_t>(decimals) + 1 - scaled.size(), '0');

  const std::size_t point = scaled.size() - static_cast<std::size_t>(decimals);
  // A negative value that rounds to zero loses its sign: -0.001 with two decimals is "0.00".
  std::string text = value < 0 && !zero ? "-" : "";
  text += scaled.substr(0, point);
  if (decimals > 0) text += separator + scaled.substr(point);
  return text;
}

// Reads a run of decimal digits at `i`; -1 when there is none.
int Number(std::string_view format, std::size_t& i) {
  if (i >= format.size() || format[i] < '0' || format[i] > '9') return -1;
  long value = 0;
  while (i < format.size() && format[i] >= '0' && format[i] <= '9') {
    value = value * 10 + (format[i] - '0');
    // Checked after each digit, so a long run of digits cannot overflow value.
    if (value > 100'000) Invalid(format);  // no field is that wide
    ++i;
  }
  return static_cast<int>(value);
}

std::string Padded(std::string field, const Directive& d) {
  // A field longer than the width is left whole; only a precision shortens text.
  if (d.width > static_cast<int>(field.size())) {
    const std::string blanks(static_cast<std::size_t>(d.width) - field.size(), ' ');
    field = d.leftAlign ? field + blanks : blanks + field;
  }
  return field;
}

}  // namespace

std::string Format(std::string_view format, std::span<const FormatArg> args) {
  std::string out;
  std::size_t next = 0;  // the argument the next directive takes
  std::size_t i = 0;
  while (i < format.size()) {
    const std::size_t percent = format.find('%', i);
    // When no percent sign is left, the count is larger than the rest of the text and substr stops
    // at the end.
    out.append(format.substr(i, percent - i));
    if (percent == std::string_view::npos) break;
    i = percent + 1;
    if (i < format.size() && format[i] == '%') {
      out += '%';
      ++i;
      continue;
    }

    Directive d;
    // The first number is an index if a colon follows, otherwise the width. In "%1:-8d" the 1
    // picks the argument, then "-" and 8 are read; in "%8d" the 8 is already the width.
    int number = Number(format, i);
    if (number >= 0 && i < format.size() && format[i] == ':') {
      next = static_cast<std::size_t>(number);
      ++i;
      number = -1;
    }
    if (number < 0) {
      if (i < format.size() && format[i] == '-') {
        d.leftAlign = true;
        ++i;
      }
      number = Number(format, i);
    }
    d.width = std::max(number, 0);
    if (i < format.size() && format[i] == '.') {
      ++i;
      // A point without digits means precision 0, not the default, so "%.f" shows no decimals.
      d.precision = std::max(Number(format, i), 0);
    }
    if (i >= format.size()) Invalid(format);
    d.type = static_cast<char>(format[i] >= 'A' && format[i] <= 'Z' ? format[i] - 'A' + 'a' : format[i]);
    ++i;

    if (next >= args.size()) Invalid(format);
    const FormatArg& arg = args[next++];
    std::string field;
    switch (d.type) {
      case 'd':
      case 'u':
      case 'x':
        if (arg.kind() != FormatArg::Kind::Integer) Invalid(format);
        field = Integer(arg, d);
        break;
      case 'f':
        if (arg.kind() != FormatArg::Kind::Floating) Invalid(format);
        field = Fixed(arg.floating(), d.precision < 0 ? 2 : d.precision, DecimalSeparator());
        break;
      case 's':
        if (arg.kind() != FormatArg::Kind::Text) Invalid(format);
        field = d.precision < 0 ? arg.text() : arg.text().substr(0, static_cast<std::size_t>(d.precision));
        break;
      default:
        Invalid(format);
    }
    out += Padded(std::move(field), d);
  }
  return out;
}

}  // namespace platform
