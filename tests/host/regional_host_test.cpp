// Regional settings on this machine: read from the locale the environment
// names, and the date-time text they give.
#include <gtest/gtest.h>
#include <langinfo.h>
#include <locale.h>
#include <time.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/forms/date_time.h"
#include "platform/forms/format.h"
#include "platform/host/locale/locale_pictures.h"
#include "platform/machine.h"
#include "platform/regional.h"
#include "tests/host/locale_environment.h"

namespace {

using host_test::CompiledLocale;
using host_test::ScopedEnvironment;
using platform::LCTYPE;

// The host's answer for one setting, or nothing when it gives none.
std::optional<std::string> Setting(LCTYPE type) {
  char buffer[256];
  const int copied = platform::GetLocaleInfoA(platform::LOCALE_USER_DEFAULT, type, buffer, sizeof buffer);
  if (copied <= 0) return std::nullopt;
  return std::string(buffer, static_cast<std::size_t>(copied - 1));
}

// Clears every variable that names a locale, so a test sets only its own.
class LocaleEnvironment {
 public:
  ScopedEnvironment all{"LC_ALL", nullptr};
  ScopedEnvironment numeric{"LC_NUMERIC", nullptr};
  ScopedEnvironment time{"LC_TIME", nullptr};
  ScopedEnvironment lang{"LANG", nullptr};
  ScopedEnvironment path{"LOCPATH", nullptr};
};

struct PictureCase {
  const char* conversions;
  std::optional<std::string> picture;
  // Whether the picture prints exactly what the conversions print in the C locale.
  bool exact = true;
};

// The host's regional settings, but with chosen date and time pictures.
class PictureSettings final : public platform::RegionalSettings {
 public:
  std::string shortDate;
  std::string longTime;

  int GetLocaleInfoA(platform::LCID locale, LCTYPE type, char* data, int capacity) override {
    const std::string* picture = type == platform::LOCALE_SSHORTDATE    ? &shortDate
                                 : type == platform::LOCALE_STIMEFORMAT ? &longTime
                                                                        : nullptr;
    if (picture == nullptr) return platform::HostMachine().regional->GetLocaleInfoA(locale, type, data, capacity);
    if (data == nullptr || capacity <= static_cast<int>(picture->size())) return 0;
    picture->copy(data, picture->size());
    data[picture->size()] = 0;
    return static_cast<int>(picture->size()) + 1;
  }
};

TEST(HostLocalePictures, ConversionsBecomeThePictureLettersThatPrintTheSame) {
  const platform::host::LocaleTimeFormats locale{"%d.%m.%Y", "%r", "%I:%M:%S %p", "%a %d %b %Y %T"};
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
      {"%Ex %EY %Oy/%Om/%Od %OH", "dd.MM.yyyy yyyy yy/MM/dd HH", false},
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
      {"%-y", std::nullopt},
      {"%", std::nullopt},
      // Two fields of one letter side by side would read as one.
      {"%d%e", std::nullopt},
  };

  LocaleEnvironment environment;  // the C locale
  const locale_t cLocale = newlocale(LC_ALL_MASK, "C", nullptr);
  ASSERT_NE(cLocale, nullptr);
  PictureSettings settings;
  platform::Machine machine = platform::HostMachine();
  machine.regional = &settings;
  const platform::ScopedMachine installed(machine);
  // Wednesday, 5 December 2001, 14:07:09.
  tm moment{};
  moment.tm_year = 101;
  moment.tm_mon = 11;
  moment.tm_mday = 5;
  moment.tm_wday = 3;
  moment.tm_yday = 338;
  moment.tm_hour = 14;
  moment.tm_min = 7;
  moment.tm_sec = 9;
  const double value = platform::EncodeDate(2001, 12, 5) + platform::EncodeTime(14, 7, 9, 0);

  for (const PictureCase& c : cases) {
    SCOPED_TRACE(c.conversions);
    const std::optional<std::string> picture = platform::host::PictureFromConversions(c.conversions, locale);
    EXPECT_EQ(picture, c.picture);
    if (!picture || !c.exact) continue;
    // Filled in, the picture reads as the C library prints the conversions.
    settings.shortDate = *picture;
    settings.longTime = "'|'";
    char printed[256];
    const std::size_t length = strftime_l(printed, sizeof printed, c.conversions, &moment, cLocale);
    EXPECT_EQ(platform::DateTimeToStr(value), std::string(printed, length) + " |");
  }
  freelocale(cLocale);

  // A locale whose formats name each other is not followed for ever.
  const platform::host::LocaleTimeFormats circular{"%x", "%X", "%r", "%c"};
  EXPECT_EQ(platform::host::PictureFromConversions("%x", circular), std::nullopt);
}

TEST(HostRegional, AnswersAsTheLocaleCallDoes) {
  LocaleEnvironment environment;
  char buffer[8] = "xxxxxxx";
  using platform::GetLocaleInfoA;
  EXPECT_EQ(GetLocaleInfoA(platform::LOCALE_USER_DEFAULT, platform::LOCALE_SSHORTDATE, nullptr, 0), 9);
  EXPECT_EQ(GetLocaleInfoA(platform::LOCALE_USER_DEFAULT, platform::LOCALE_SSHORTDATE, buffer, 8), 0);
  EXPECT_EQ(GetLocaleInfoA(platform::LOCALE_USER_DEFAULT, platform::LOCALE_SDECIMAL, buffer, 2), 2);
  EXPECT_STREQ(buffer, ".");
  EXPECT_EQ(GetLocaleInfoA(0x0407, platform::LOCALE_SDECIMAL, buffer, 8), 0);  // not the user's locale
  EXPECT_EQ(GetLocaleInfoA(platform::LOCALE_USER_DEFAULT, 0x7777, buffer, 8), 0);  // no such setting
}

TEST(HostRegional, WithNoLocaleSetTheSettingsAreThoseOfTheCLocale) {
  for (const char* named : {static_cast<const char*>(nullptr), "C", "xx_NOWHERE.UTF-8"}) {
    SCOPED_TRACE(named == nullptr ? "none" : named);
    LocaleEnvironment environment;
    const ScopedEnvironment lang("LANG", named);
    EXPECT_EQ(Setting(platform::LOCALE_SDECIMAL), ".");
    EXPECT_EQ(Setting(platform::LOCALE_SSHORTDATE), "MM/dd/yy");
    EXPECT_EQ(Setting(platform::LOCALE_STIMEFORMAT), "HH:mm:ss");
    EXPECT_EQ(Setting(platform::LOCALE_S1159), "AM");
    EXPECT_EQ(Setting(platform::LOCALE_S2359), "PM");
    EXPECT_EQ(Setting(platform::LOCALE_SDAYNAME1), "Monday");
    EXPECT_EQ(Setting(platform::LOCALE_SABBREVDAYNAME1 + 6), "Sun");
    EXPECT_EQ(Setting(platform::LOCALE_SMONTHNAME1 + 11), "December");
    EXPECT_EQ(Setting(platform::LOCALE_SABBREVMONTHNAME1), "Jan");
    EXPECT_EQ(platform::Format("%.2f", {20.0}), "20.00");
  }
}

TEST(HostRegional, AGermanLocaleGivesItsSeparatorFormatsAndNames) {
  const CompiledLocale german("de_DE");
  if (!german.ok()) GTEST_SKIP() << "localedef cannot compile de_DE here (package locales)";
  LocaleEnvironment environment;
  const ScopedEnvironment path("LOCPATH", german.folder().c_str());
  {
    const ScopedEnvironment lang("LANG", german.name().c_str());
    EXPECT_EQ(Setting(platform::LOCALE_SDECIMAL), ",");
    EXPECT_EQ(Setting(platform::LOCALE_SSHORTDATE), "dd.MM.yyyy");
    EXPECT_EQ(Setting(platform::LOCALE_STIMEFORMAT), "HH:mm:ss");
    EXPECT_EQ(Setting(platform::LOCALE_SDAYNAME1), "Montag");
    EXPECT_EQ(Setting(platform::LOCALE_SABBREVDAYNAME1 + 6), "So");
    EXPECT_EQ(Setting(platform::LOCALE_SMONTHNAME1 + 2), "M\xC3\xA4rz");
    EXPECT_EQ(platform::Format("%.2f", {20.0}), "20,00");
    const double moment = platform::EncodeDate(2024, 3, 5) + platform::EncodeTime(14, 7, 9, 0);
    EXPECT_EQ(platform::DateTimeToStr(moment), "05.03.2024 14:07:09");
  }
  {
    // Each setting follows its own category.
    const ScopedEnvironment lang("LANG", german.name().c_str());
    const ScopedEnvironment numeric("LC_NUMERIC", "C");
    EXPECT_EQ(Setting(platform::LOCALE_SDECIMAL), ".");
    EXPECT_EQ(Setting(platform::LOCALE_SSHORTDATE), "dd.MM.yyyy");
  }
  {
    // LC_ALL outranks both.
    const ScopedEnvironment time("LC_TIME", "C");
    const ScopedEnvironment all("LC_ALL", german.name().c_str());
    EXPECT_EQ(Setting(platform::LOCALE_SDECIMAL), ",");
    EXPECT_EQ(Setting(platform::LOCALE_SSHORTDATE), "dd.MM.yyyy");
  }
}

// What the C library prints for a format under `locale`.
std::string Strftime(locale_t locale, const char* format, const tm& moment) {
  char text[256];
  const std::size_t length = strftime_l(text, sizeof text, format, &moment, locale);
  return std::string(text, length);
}

class HostDateTimeText : public ::testing::TestWithParam<const char*> {};

TEST_P(HostDateTimeText, PrintsWhatTheCLibraryPrintsForTheLocalesFormats) {
  const std::string language = GetParam();
  std::optional<CompiledLocale> compiled;
  LocaleEnvironment environment;
  std::optional<ScopedEnvironment> path;
  std::string name = "C";
  if (language != "C") {
    compiled.emplace(language);
    if (!compiled->ok()) GTEST_SKIP() << "localedef cannot compile " << language << " here (package locales)";
    path.emplace("LOCPATH", compiled->folder().c_str());
    name = compiled->name();
  }
  const ScopedEnvironment lang("LANG", name.c_str());
  const locale_t locale = newlocale(LC_ALL_MASK, name.c_str(), nullptr);
  ASSERT_NE(locale, nullptr);

  EXPECT_EQ(Setting(platform::LOCALE_SDECIMAL), nl_langinfo_l(RADIXCHAR, locale));
  struct Moment {
    int year, month, day, hour, minute, second;
  };
  for (const Moment m : {Moment{2024, 3, 5, 14, 7, 9}, Moment{1999, 12, 31, 0, 0, 0}, Moment{2001, 11, 10, 9, 5, 3},
                         Moment{2024, 12, 25, 23, 59, 59}, Moment{2010, 6, 13, 12, 0, 0}, Moment{2010, 6, 14, 0, 30, 0}}) {
    tm moment{};
    moment.tm_year = m.year - 1900;
    moment.tm_mon = m.month - 1;
    moment.tm_mday = m.day;
    moment.tm_hour = m.hour;
    moment.tm_min = m.minute;
    moment.tm_sec = m.second;
    const time_t seconds = timegm(&moment);  // fills in the day of the week and of the year
    gmtime_r(&seconds, &moment);
    std::string expected = Strftime(locale, nl_langinfo_l(D_FMT, locale), moment);
    if (m.hour != 0 || m.minute != 0 || m.second != 0)
      expected += " " + Strftime(locale, nl_langinfo_l(T_FMT, locale), moment);
    const double value = platform::EncodeDate(m.year, m.month, m.day) + platform::EncodeTime(m.hour, m.minute, m.second, 0);
    EXPECT_EQ(platform::DateTimeToStr(value), expected) << m.year << "-" << m.month << "-" << m.day << " " << m.hour;
  }
  freelocale(locale);
}

INSTANTIATE_TEST_SUITE_P(Locales, HostDateTimeText, ::testing::Values("C", "de_DE", "en_US", "ja_JP", "ko_KR"));

}  // namespace
