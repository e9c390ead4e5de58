#include "platform/host/locale/locale_pictures.h"

#include <array>

namespace platform::host {
namespace {

// %x may name a format that holds %X and so on; a locale deeper than this
// is taken to refer to itself.
constexpr int kMostNesting = 4;

// The conversions the C library (glibc 2.36) takes after the modifiers E and
// O. Before any other conversion it prints the pair as it stands, from the
// "%" on ("%Ea", "%Od" after E, "%OY"); the conversions here that have no
// picture letter (%EC, %Oj, %Oz, ...) are refused below all the same.
constexpr std::string_view kTakenAfterE = "cCnpPrRstTuxXyYzZ%";
constexpr std::string_view kTakenAfterO = "bBCdegGhHIjklmMnpPrRsStTuUVwWyzZ%";

enum class Padding { Standard, None, Blank, Zero };

// The locale's own formats a conversion may name, each followed at most once
// a depth when it turns out to print nothing.
enum class Named { TwelveHour, Date, Time, DateAndTime, Count };

class PictureWriter {
 public:
  // False once the picture can no longer fit: a literal becomes at least as
  // many characters as it has.
  bool Literal(std::string_view text) {
    literal_ += text;
    return picture_.size() + literal_.size() <= kMostPictureCharacters;
  }

  // False when the letters would run into the same letter before them, which
  // would read as one longer field, or when they do not fit.
  bool Letters(std::string_view letters) {
    Flush();
    if (!picture_.empty() && picture_.back() == letters.front()) return false;
    picture_ += letters;
    return picture_.size() <= kMostPictureCharacters;
  }

  std::optional<std::string> Finish() {
    Flush();
    if (picture_.size() > kMostPictureCharacters) return std::nullopt;
    return picture_;
  }

  // What has been written so far, in characters of the format.
  std::size_t Written() const { return picture_.size() + literal_.size(); }

 private:
  // Letters go in single quotes, so that none reads as a picture letter; a
  // single quote is written twice, inside the quotes or out. Everything
  // else stands as it is.
  void Flush() {
    bool quoted = false;
    for (const char c : literal_) {
      if (c == '\'') {
        picture_ += "''";
      } else if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) {
        if (!quoted) picture_ += '\'';
        quoted = true;
        picture_ += c;
      } else {
        picture_ += c;
      }
    }
    if (quoted) picture_ += '\'';
    literal_.clear();
  }

  std::string picture_;
  std::string literal_;
};

// A numeric field: `padded` for the standard zero padding to two digits,
// `unpadded` without it.
const char* Numeric(Padding padding, const char* padded, const char* unpadded) {
  return padding == Padding::None || padding == Padding::Blank ? unpadded : padded;
}

// A field padded with a blank by default: unpadded unless zeros are asked for.
const char* BlankPadded(Padding padding, const char* padded, const char* unpadded) {
  return padding == Padding::Zero ? padded : unpadded;
}

bool TakesModifier(char modifier, char conversion) {
  const std::string_view taken = modifier == 'E' ? kTakenAfterE : kTakenAfterO;
  return taken.find(conversion) != std::string_view::npos;
}

class Converter {
 public:
  explicit Converter(const LocaleTimeFormats& locale) : locale_(locale) {}

  bool Convert(std::string_view format, int nesting) {
    if (nesting > kMostNesting) return false;
    std::size_t i = 0;
    while (i < format.size()) {
      if (format[i] != '%') {
        if (!out_.Literal(format.substr(i, 1))) return false;
        ++i;
        continue;
      }
      const std::size_t start = i++;
      Padding padding = Padding::Standard;
      bool changesCase = false;
      for (; i < format.size(); ++i) {
        const char flag = format[i];
        if (flag == '-') {
          padding = Padding::None;
        } else if (flag == '_') {
          padding = Padding::Blank;
        } else if (flag == '0') {
          padding = Padding::Zero;
        } else if (flag == '^' || flag == '#') {
          changesCase = true;
        } else {
          break;
        }
      }
      bool hasWidth = false;
      for (; i < format.size() && format[i] >= '0' && format[i] <= '9'; ++i) hasWidth = true;
      char modifier = 0;
      if (i < format.size() && (format[i] == 'E' || format[i] == 'O')) modifier = format[i++];
      if (i >= format.size()) return false;
      const char conversion = format[i++];
      // Case changes and widths have no picture form, also where they would
      // apply to a pair the library prints as it stands.
      if (changesCase || hasWidth) return false;
      if (modifier != 0 && !TakesModifier(modifier, conversion)) {
        if (!out_.Literal(format.substr(start, i - start))) return false;
        continue;
      }
      if (!Conversion(conversion, padding, nesting)) return false;
    }
    return true;
  }

  std::optional<std::string> Finish() { return out_.Finish(); }

 private:
  bool Conversion(char conversion, Padding padding, int nesting) {
    const char* letters = nullptr;
    switch (conversion) {
      case 'a': letters = "ddd"; break;
      case 'A': letters = "dddd"; break;
      case 'b':
      case 'h': letters = "MMM"; break;
      case 'B': letters = "MMMM"; break;
      case 'd': letters = Numeric(padding, "dd", "d"); break;
      case 'e': letters = BlankPadded(padding, "dd", "d"); break;
      case 'm': letters = Numeric(padding, "MM", "M"); break;
      case 'y':
        // The single letter is the year's last digit, not the two unpadded.
        if (padding == Padding::None || padding == Padding::Blank) return false;
        letters = "yy";
        break;
      case 'Y': letters = "yyyy"; break;
      case 'H': letters = Numeric(padding, "HH", "H"); break;
      case 'k': letters = BlankPadded(padding, "HH", "H"); break;
      case 'I': letters = Numeric(padding, "hh", "h"); break;
      case 'l': letters = BlankPadded(padding, "hh", "h"); break;
      case 'M': letters = Numeric(padding, "mm", "m"); break;
      case 'S': letters = Numeric(padding, "ss", "s"); break;
      case 'p':
      case 'P': letters = "tt"; break;
      case 'D': return Convert("%m/%d/%y", nesting + 1);
      case 'F': return Convert("%Y-%m-%d", nesting + 1);
      case 'T': return Convert("%H:%M:%S", nesting + 1);
      case 'R': return Convert("%H:%M", nesting + 1);
      case 'r': return ConvertNamed(Named::TwelveHour, locale_.timeTwelveHour, nesting + 1);
      case 'x': return ConvertNamed(Named::Date, locale_.date, nesting + 1);
      case 'X': return ConvertNamed(Named::Time, locale_.time, nesting + 1);
      case 'c': return ConvertNamed(Named::DateAndTime, locale_.dateAndTime, nesting + 1);
      case 'n': return out_.Literal("\n");
      case 't': return out_.Literal("\t");
      case '%': return out_.Literal("%");
      default: return false;
    }
    return out_.Letters(letters);
  }

  // One of the locale's formats in place of its conversion. Every other path
  // through the locale's formats writes something, so the size bound ends it
  // early; a format that writes nothing is not bounded by it, and is
  // therefore followed only once a depth: it cannot fail elsewhere or change
  // what is written, since its result depends on its depth alone.
  bool ConvertNamed(Named which, std::string_view format, int nesting) {
    if (nesting > kMostNesting) return false;
    bool& writesNothing = writesNothing_[static_cast<std::size_t>(which)][static_cast<std::size_t>(nesting)];
    if (writesNothing) return true;
    const std::size_t before = out_.Written();
    if (!Convert(format, nesting)) return false;
    writesNothing = out_.Written() == before;
    return true;
  }

  const LocaleTimeFormats& locale_;
  PictureWriter out_;
  std::array<std::array<bool, kMostNesting + 1>, static_cast<std::size_t>(Named::Count)> writesNothing_{};
};

}  // namespace

std::optional<std::string> PictureFromConversions(std::string_view format, const LocaleTimeFormats& locale) {
  Converter converter(locale);
  if (!converter.Convert(format, 0)) return std::nullopt;
  return converter.Finish();
}

}  // namespace platform::host
