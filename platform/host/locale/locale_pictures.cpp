#include "platform/host/locale/locale_pictures.h"

namespace platform::host {
namespace {

// %x may name a format that holds %X and so on; a locale deeper than this
// is taken to refer to itself.
constexpr int kMostNesting = 4;

enum class Padding { Standard, None, Blank, Zero };

class PictureWriter {
 public:
  void Literal(std::string_view text) { literal_ += text; }

  // False when the letters would run into the same letter before them, which
  // would read as one longer field.
  bool Letters(std::string_view letters) {
    Flush();
    if (!picture_.empty() && picture_.back() == letters.front()) return false;
    picture_ += letters;
    return true;
  }

  std::string Finish() {
    Flush();
    return picture_;
  }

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

bool Convert(std::string_view format, const LocaleTimeFormats& locale, int nesting, PictureWriter& out) {
  if (nesting > kMostNesting) return false;
  std::size_t i = 0;
  while (i < format.size()) {
    if (format[i] != '%') {
      out.Literal(format.substr(i, 1));
      ++i;
      continue;
    }
    ++i;
    Padding padding = Padding::Standard;
    for (; i < format.size(); ++i) {
      const char flag = format[i];
      if (flag == '-') {
        padding = Padding::None;
      } else if (flag == '_') {
        padding = Padding::Blank;
      } else if (flag == '0') {
        padding = Padding::Zero;
      } else if (flag == '^' || flag == '#') {
        return false;  // case changes have no picture letter
      } else {
        break;
      }
    }
    if (i < format.size() && format[i] >= '1' && format[i] <= '9') return false;  // a field width
    if (i < format.size() && (format[i] == 'E' || format[i] == 'O')) ++i;
    if (i >= format.size()) return false;
    const char conversion = format[i++];

    const char* letters = nullptr;
    std::string_view nested;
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
      case 'D': nested = "%m/%d/%y"; break;
      case 'F': nested = "%Y-%m-%d"; break;
      case 'T': nested = "%H:%M:%S"; break;
      case 'R': nested = "%H:%M"; break;
      case 'r': nested = locale.timeTwelveHour; break;
      case 'x': nested = locale.date; break;
      case 'X': nested = locale.time; break;
      case 'c': nested = locale.dateAndTime; break;
      case 'n': out.Literal("\n"); continue;
      case 't': out.Literal("\t"); continue;
      case '%': out.Literal("%"); continue;
      default: return false;
    }
    if (letters != nullptr) {
      if (!out.Letters(letters)) return false;
    } else if (!Convert(nested, locale, nesting + 1, out)) {
      return false;
    }
  }
  return true;
}

}  // namespace

std::optional<std::string> PictureFromConversions(std::string_view format, const LocaleTimeFormats& locale) {
  PictureWriter out;
  if (!Convert(format, locale, 0, out)) return std::nullopt;
  return out.Finish();
}

}  // namespace platform::host
