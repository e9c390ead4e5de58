// The locale's date and time formats rewritten as pictures: what each
// conversion becomes, the modifier pairs the C library prints as they stand,
// and the bound on the picture's size, also for formats that name each other.
#include "platform/host/locale/locale_pictures.h"

#include <gtest/gtest.h>
#include <locale.h>
#include <time.h>

#include <optional>
#include <string>

#include "platform/fake/fake_machine.h"
#include "platform/runtime/date_time.h"
#include "platform/runtime/format.h"

namespace {

using platform::host::kMostPictureCharacters;
using platform::host::LocaleTimeFormats;
using platform::host::PictureFromConversions;

struct PictureCase {
  std::string conversions;
  std::optional<std::string> picture;
  // Whether the picture prints exactly what the conversions print in the C locale.
  bool exact = true;
};

std::string Repeated(std::string_view text, std::size_t times) {
  std::string out;
  for (std::size_t i = 0; i < times; ++i) out += text;
  return out;
}

// The date-time text of Wednesday, 5 December 2001, 14:07:09 with `picture`
// as the short date, against what the C library prints for `conversions`.
class PicturePrinting {
 public:
  PicturePrinting() : cLocale_(newlocale(LC_ALL_MASK, "C", nullptr)) {
    moment_.tm_year = 101;
    moment_.tm_mon = 11;
    moment_.tm_mday = 5;
    moment_.tm_wday = 3;
    moment_.tm_yday = 338;
    moment_.tm_hour = 14;
    moment_.tm_min = 7;
    moment_.tm_sec = 9;
    machine_.regional.settings[platform::LOCALE_STIMEFORMAT] = "'|'";
  }
  ~PicturePrinting() { freelocale(cLocale_); }
  PicturePrinting(const PicturePrinting&) = delete;
  PicturePrinting& operator=(const PicturePrinting&) = delete;

  std::string Filled(const std::string& picture) {
    machine_.regional.settings[platform::LOCALE_SSHORTDATE] = picture;
    const std::string text =
        platform::DateTimeToStr(platform::EncodeDate(2001, 12, 5) + platform::EncodeTime(14, 7, 9, 0));
    return text.substr(0, text.size() - 2);  // without the time's " |"
  }

  std::string Printed(const std::string& conversions) const {
    char printed[256];
    const std::size_t length = strftime_l(printed, sizeof printed, conversions.c_str(), &moment_, cLocale_);
    return std::string(printed, length);
  }

 private:
  platform::fake::FakeMachine machine_;  // the names of the C locale
  locale_t cLocale_;
  tm moment_{};
};

void ExpectPicture(const PictureCase& c, const LocaleTimeFormats& locale, PicturePrinting& printing) {
  SCOPED_TRACE(c.conversions);
  const std::optional<std::string> picture = PictureFromConversions(c.conversions, locale);
  EXPECT_EQ(picture, c.picture);
  if (!picture || !c.exact) return;
  // Filled in, the picture reads as the C library prints the conversions.
  EXPECT_EQ(printing.Filled(*picture), printing.Printed(c.conversions));
}

const LocaleTimeFormats kLocale{"%d.%m.%Y", "%r", "%I:%M:%S %p", "%a %d %b %Y %T"};

TEST(LocalePictures, ConversionsBecomeThePictureLettersThatPrintTheSame) {
  const PictureCase cases[] = {
      {"%m/%d/%y", "MM/dd/yy"},
      {"%d.%m.%Y", "dd.MM.yyyy"},
      {"%Y-%m-%d", "yyyy-MM-dd"},
      {"%H:%M:%S", "HH:mm:ss"},
      {"%I:%M:%S %p", "hh:mm:ss tt"},
      {"%-d.%-m.%y %-H:%-M:%-S %-I", "d.M.yy H:m:s h"},
      {"%0e %_m", "dd M", false},
      {"%D %F", "MM/dd/yy yyyy-MM-dd"},
      {"%T %R", "HH:mm:ss HH:mm"},
      // These follow the locale's formats given above.
      {"%r", "hh:mm:ss tt", false},
      {"%x", "dd.MM.yyyy", false},
      {"%X", "hh:mm:ss tt", false},
      {"%c", "ddd dd MMM yyyy HH:mm:ss", false},
      {"%A, %B %a %b %h", "dddd, MMMM ddd MMM MMM"},
      {"%Y\xE5\xB9\xB4%m\xE6\x9C\x88%d\xE6\x97\xA5", "yyyy\xE5\xB9\xB4MM\xE6\x9C\x88" "dd\xE6\x97\xA5"},
      // Letters in the text go in quotes; a single quote is written twice.
      {"%d de %B de %Y", "dd 'de 'MMMM 'de 'yyyy"},
      {"%Hh%M", "HH'h'mm"},
      {"%H'%M", "HH''mm"},
      {"It's %H", "'It''s 'HH"},
      {"%H' %M'x", "HH'' mm'''x'"},
      {"100%% %n%t", "100% \n\t"},
      // Blank-padded fields lose their blank; the lower-case marker is the marker.
      {"%e.%k.%l %P", "d.H.h tt", false},
      // No picture letter prints these.
      {"%j", std::nullopt},
      {"%U", std::nullopt},
      {"%Z", std::nullopt},
      {"%C", std::nullopt},
      {"%10d", std::nullopt},
      {"%^a", std::nullopt},
      {"%#b", std::nullopt},
      {"%-y", std::nullopt},
      {"%q", std::nullopt},
      {"%", std::nullopt},
      // Two fields of one letter side by side would read as one.
      {"%d%e", std::nullopt},
  };
  PicturePrinting printing;
  for (const PictureCase& c : cases) ExpectPicture(c, kLocale, printing);
}

TEST(LocalePictures, TheModifiersCountOnlyBeforeTheConversionsTheCLibraryTakesThemWith) {
  const PictureCase cases[] = {
      // Taken: the era and the alternative digits are written as plain numbers.
      {"%Ex %EX %Ec", "dd.MM.yyyy hh:mm:ss tt ddd dd MMM yyyy HH:mm:ss", false},
      {"%EY %Ey %ED", "yyyy yy %'ED'"},
      {"%Er|%ER|%ET|%Ep|%EP", "hh:mm:ss tt|HH:mm|HH:mm:ss|tt|tt", false},
      {"%Oy/%Om/%Od %OH:%OM:%OS %OI %Op", "yy/MM/dd HH:mm:ss hh tt"},
      {"%Ob %Oh %OB", "MMM MMM MMMM"},
      {"%Oe|%Ok|%Ol", "d|H|h", false},
      {"%-Od.%-Om %_OH", "d.M H"},
      {"%E%|%O%|%En%Et%On%Ot", "%|%|\n\t\n\t"},
      // Not taken: printed from the "%" on as it stands, letters in quotes.
      {"%Ea", "%'Ea'"},
      {"%EA %Eb %EB %Ed %Ee %Eh %EH %EI", "%'EA %Eb %EB %Ed %Ee %Eh %EH %EI'"},
      {"%Em %EM %ES %EF %Ek %El", "%'Em %EM %ES %EF %Ek %El'"},
      {"%Oa %OA %OY %OD %OF %Oc %Ox %OX", "%'Oa %OA %OY %OD %OF %Oc %Ox %OX'"},
      {"%-Ed %0Oa %_EH", "%-'Ed %0Oa %_EH'"},
      // A second modifier or a character that is no conversion ends the pair.
      {"%EOd %OEd", "%'EOd %OEd'"},
      {"%E-d %O'x %E. %Eq", "%'E-d %O''x %E. %Eq'"},
      {"It's %Ed", "'It''s %Ed'"},
      {"%d%Ed", "dd%'Ed'"},
      // Taken pairs the letters cannot express, and widths or case changes,
      // also before a pair that is printed as it stands: no picture.
      {"%EC", std::nullopt},
      {"%Ez", std::nullopt},
      {"%OU", std::nullopt},
      {"%Oj", std::nullopt},
      {"%5Ed", std::nullopt},
      {"%^Ed", std::nullopt},
      {"%#Ea", std::nullopt},
      {"%E", std::nullopt},
      {"%O", std::nullopt},
  };
  PicturePrinting printing;
  for (const PictureCase& c : cases) ExpectPicture(c, kLocale, printing);
}

TEST(LocalePictures, APictureLongerThanThePlatformHoldsIsNone) {
  ASSERT_EQ(kMostPictureCharacters, 79u);
  // Nine times "HH:mm:ss", 72 characters, through the locale's time format.
  const LocaleTimeFormats nested{"%x", "%T", "%X%X%X", "%r%r%r"};
  const PictureCase cases[] = {
      {std::string(79, '.'), std::string(79, '.')},
      {std::string(80, '.'), std::nullopt},
      // The quotes count.
      {std::string(77, 'x'), "'" + std::string(77, 'x') + "'"},
      {std::string(78, 'x'), std::nullopt},
      {std::string(75, '.') + "%Y", std::string(75, '.') + "yyyy"},
      {std::string(76, '.') + "%Y", std::nullopt},
      {std::string(71, '.') + "%Ea%EB", std::string(71, '.') + "%'Ea%EB'"},
      {std::string(72, '.') + "%Ea%EB", std::nullopt},
      {"%c" + std::string(7, '.'), Repeated("HH:mm:ss", 9) + std::string(7, '.'), false},
      {"%c" + std::string(8, '.'), std::nullopt},
      {"%c%c", std::nullopt},
  };
  PicturePrinting printing;
  for (const PictureCase& c : cases) ExpectPicture(c, nested, printing);
}

TEST(LocalePictures, FormatsThatNameEachOtherOverAndOverEndEarly) {
  // Each level names the next 61 times: followed to the end, the short date
  // would be 45 million characters.
  const std::string date = Repeated("%X", 61), time = Repeated("%r", 61), twelve = Repeated("%c", 61);
  const std::string dots(200, '.');
  EXPECT_EQ(PictureFromConversions(date, {date, time, twelve, dots}), std::nullopt);

  // Names that come to nothing, 3000 a level: followed each time, 27 billion
  // visits of the innermost format.
  const std::string hollowDate = Repeated("%X", 3000), hollowTime = Repeated("%r", 3000);
  const std::string hollowTwelve = Repeated("%c", 3000);
  const LocaleTimeFormats hollow{hollowDate, hollowTime, hollowTwelve, ""};
  EXPECT_EQ(PictureFromConversions(hollowDate, hollow), "");
  EXPECT_EQ(PictureFromConversions(hollowDate + "%d" + hollowDate + "%m", hollow), "ddMM");
  // Still too deep where the innermost format is no end.
  const LocaleTimeFormats circular{hollowDate, hollowTime, hollowTwelve, "%x"};
  EXPECT_EQ(PictureFromConversions("%x", circular), std::nullopt);
  EXPECT_EQ(PictureFromConversions("%x", {"%x", "%X", "%r", "%c"}), std::nullopt);
}

}  // namespace
