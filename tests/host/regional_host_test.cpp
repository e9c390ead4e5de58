// Regional settings on this machine: read from the locale the environment
// names, and the date-time text they give.
#include <gtest/gtest.h>
#include <langinfo.h>
#include <locale.h>
#include <time.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "platform/runtime/date_time.h"
#include "platform/runtime/format.h"
#include "platform/regional.h"
#include "tests/host/locale_environment.h"

namespace {

using host_test::CompiledLocale;
using host_test::ScopedEnvironment;
using platform::LCTYPE;

// The host's answer for one setting, or nothing when it gives none.
std::optional<std::string> Setting(LCTYPE type) {
  char buffer[256];
  // The returned length counts the closing NUL, so "dd.MM.yyyy" comes back as 11 and the string
  // built below keeps 10 characters. Zero or less means no answer.
  const int copied = platform::GetLocaleInfoA(platform::LOCALE_USER_DEFAULT, type, buffer, sizeof buffer);
  if (copied <= 0) return std::nullopt;
  return std::string(buffer, static_cast<std::size_t>(copied - 1));
}

// Clears every variable that names a locale, so a test sets only its own.
class LocaleEnvironment {
 public:
  // Construct this object before a test's own ScopedEnvironment objects. Built after them, it
  // would clear the very variables they have set.
  ScopedEnvironment all{"LC_ALL", nullptr};
  ScopedEnvironment numeric{"LC_NUMERIC", nullptr};
  ScopedEnvironment time{"LC_TIME", nullptr};
  ScopedEnvironment lang{"LANG", nullptr};
  ScopedEnvironment path{"LOCPATH", nullptr};
};

// What the C library prints for a format under `locale`.
std::string Strftime(locale_t locale, const char* format, const tm& moment) {
  char text[256];
  // strftime_l returns 0 both for an empty result and for one that does not fit, and the buffer is
  // then unspecified. Building the string from the length gives an empty string in either case.
  const std::size_t length = strftime_l(text, sizeof text, format, &moment, locale);
  return std::string(text, length);
}

// A UTF-8 locale of the test's own: the C library's English locale with the
// date and time formats given, compiled with localedef into a temporary
// folder that LOCPATH may point at. localedef refuses formats of about 80
// characters and more, so long pictures come from formats that name each other.
class CraftedLocale {
 public:
  // `amPm` in localedef's form: the two texts, quoted, a semicolon between.
  CraftedLocale(const std::string& date, const std::string& time, const std::string& twelveHour,
                const std::string& dateAndTime, const std::string& amPm = "\"AM\";\"PM\"") {
    // Without a folder ok_ stays false, so callers must ask ok() before they use the locale.
    if (!folder_.ok()) return;
    const std::string source = folder_.Root() + "/crafted";
    {
      // The inner block closes the stream before localedef reads the source; otherwise its last
      // lines could still be sitting in the buffer.
      std::ofstream out(source);
      for (const char* category : {"LC_CTYPE", "LC_COLLATE", "LC_NUMERIC", "LC_MONETARY", "LC_MESSAGES", "LC_PAPER",
                                   "LC_NAME", "LC_ADDRESS", "LC_TELEPHONE", "LC_MEASUREMENT", "LC_IDENTIFICATION"})
        out << category << "\ncopy \"en_US\"\nEND " << category << "\n";
      // amPm goes in as it stands because it brings its own quotes, while the four formats get
      // theirs here. A quote inside a format would end it early.
      out << "LC_TIME\n"
             "abday \"Sun\";\"Mon\";\"Tue\";\"Wed\";\"Thu\";\"Fri\";\"Sat\"\n"
             "day \"Sunday\";\"Monday\";\"Tuesday\";\"Wednesday\";\"Thursday\";\"Friday\";\"Saturday\"\n"
             "abmon \"Jan\";\"Feb\";\"Mar\";\"Apr\";\"May\";\"Jun\";\"Jul\";\"Aug\";\"Sep\";\"Oct\";\"Nov\";\"Dec\"\n"
             "mon \"January\";\"February\";\"March\";\"April\";\"May\";\"June\";\"July\";\"August\";\"September\";"
             "\"October\";\"November\";\"December\"\n"
          << "am_pm " << amPm << "\n"
          << "d_fmt \"" << date << "\"\nt_fmt \"" << time << "\"\nt_fmt_ampm \"" << twelveHour << "\"\nd_t_fmt \""
          << dateAndTime << "\"\nEND LC_TIME\n";
    }
    // The locale's directory bears the locale's name, so LOCPATH set to the folder and LANG or
    // LC_ALL set to the name together lead to it.
    const std::string output = folder_.Root() + "/" + name_;
    ok_ = host_test::RunLocaledef(source, output) && std::filesystem::exists(output + "/LC_TIME");
  }

  bool ok() const { return ok_; }
  // Tests pass c_str() of this string and of name(), so the CraftedLocale is declared before the
  // ScopedEnvironment objects and outlives them.
  const std::string& folder() const { return folder_.Root(); }
  const std::string& name() const { return name_; }

 private:
  std::string name_ = "crafted.UTF-8";
  velmar::testing::TemporaryTree folder_;
  bool ok_ = false;
};

struct CraftedCase {
  const char* what;
  const char* date;
  const char* time;
  const char* twelveHour;
  const char* dateAndTime;
  std::optional<std::string> shortDate;  // nothing: the host gives no picture
  // The expected date-time text is chosen by shortDate alone, so a case should give both pictures
  // or neither.
  std::optional<std::string> longTime;
};

TEST(HostRegional, ASettingWithAControlCharacterHasNoAnswer) {
  // localedef reads <U001B> and <U0007> as the characters ESC and BEL. Only the morning text holds
  // them, so the afternoon text and the date format must still be answered.
  const CraftedLocale crafted("%d.%m.%Y", "%H:%M:%S", "%I:%M:%S %p", "%c", "\"<U001B>]0;owned<U0007>\";\"PM\"");
  ASSERT_TRUE(crafted.ok()) << "localedef could not compile the locale (scripts/setup installs locales)";
  LocaleEnvironment clean;
  const ScopedEnvironment path("LOCPATH", crafted.folder().c_str());
  const ScopedEnvironment all("LC_ALL", crafted.name().c_str());
  EXPECT_EQ(Setting(platform::LOCALE_S1159), std::nullopt);
  EXPECT_EQ(Setting(platform::LOCALE_S2359), "PM");
  EXPECT_EQ(Setting(platform::LOCALE_SSHORTDATE), "dd.MM.yyyy");
}

TEST(HostRegional, ALocalesFormatsThatNoPictureHoldsLeaveTheDefaults) {
  // In these formats %X stands for the time format, %r for the twelve-hour one and %c for date and
  // time, which is how the second case grows from short texts. The first case keeps %Ea as literal
  // text, its letters quoted, and takes %OH, %OM and %OS as plain hour, minute and second. In the
  // third, neither %j, the day of the year, nor %Z, the zone, has a picture letter, so neither
  // setting is answered.
  const CraftedCase cases[] = {
      {"modifier pairs", "%Ea %d.%m.%Y", "%OH.%OM.%OS", "%I:%M:%S %p", "%c", "%'Ea 'dd.MM.yyyy", "HH.mm.ss"},
      // 5 x 4 x 3 times "HH:mm:ss." is 540 characters; 4 x 3 times, 108.
      {"beyond the picture's size", "%X%X%X%X%X", "%r%r%r%r", "%c%c%c", "%H:%M:%S.", std::nullopt, std::nullopt},
      {"no picture letter", "%j", "%H:%M:%S %Z", "%r", "%c", std::nullopt, std::nullopt},
  };
  const double value = platform::EncodeDate(2024, 3, 5) + platform::EncodeTime(14, 7, 9, 0);
  // strftime prints the fields it is given and does not work out one from another, so the weekday
  // and day of the year are set by hand too.
  tm moment{};
  moment.tm_year = 124;
  moment.tm_mon = 2;
  moment.tm_mday = 5;
  // Days count from Sunday as 0, and 5 March 2024 is a Tuesday.
  moment.tm_wday = 2;
  // Counted from 0 for 1 January: 31 + 29 + 4 = 64 in a leap year.
  moment.tm_yday = 64;
  moment.tm_hour = 14;
  moment.tm_min = 7;
  moment.tm_sec = 9;
  for (const CraftedCase& c : cases) {
    SCOPED_TRACE(c.what);
    const CraftedLocale crafted(c.date, c.time, c.twelveHour, c.dateAndTime);
    // GTEST_SKIP returns from the whole test, so the cases after this one are not run either.
    if (!crafted.ok()) GTEST_SKIP() << "localedef cannot compile a locale here (package locales)";
    LocaleEnvironment environment;
    const ScopedEnvironment path("LOCPATH", crafted.folder().c_str());
    const ScopedEnvironment lang("LANG", crafted.name().c_str());
    EXPECT_EQ(Setting(platform::LOCALE_SSHORTDATE), c.shortDate);
    EXPECT_EQ(Setting(platform::LOCALE_STIMEFORMAT), c.longTime);
    // Without a picture the date-time text takes the platform's defaults.
    std::string expected;
    if (c.shortDate) {
      // newlocale searches LOCPATH, so this has to follow the setting of that variable above.
      const locale_t locale = newlocale(LC_ALL_MASK, crafted.name().c_str(), nullptr);
      ASSERT_NE(locale, nullptr);
      expected = Strftime(locale, c.date, moment) + " " + Strftime(locale, c.time, moment);
      freelocale(locale);
    } else {
      // The defaults here are MM/dd/yy and HH:mm:ss, whatever the locale's own formats say.
      expected = "03/05/24 14:07:09";
    }
    EXPECT_EQ(platform::DateTimeToStr(value), expected);
  }
}

TEST(HostRegional, AnswersAsTheLocaleCallDoes) {
  LocaleEnvironment environment;
  char buffer[8] = "xxxxxxx";
  using platform::GetLocaleInfoA;
  // A size of 0 asks only for the length needed: 8 characters of "MM/dd/yy" and the NUL.
  EXPECT_EQ(GetLocaleInfoA(platform::LOCALE_USER_DEFAULT, platform::LOCALE_SSHORTDATE, nullptr, 0), 9);
  // Eight bytes are one too few for that text and its NUL, so the call gives 0 and not a shortened
  // text.
  EXPECT_EQ(GetLocaleInfoA(platform::LOCALE_USER_DEFAULT, platform::LOCALE_SSHORTDATE, buffer, 8), 0);
  // The exact fit: one character and its NUL in two bytes.
  EXPECT_EQ(GetLocaleInfoA(platform::LOCALE_USER_DEFAULT, platform::LOCALE_SDECIMAL, buffer, 2), 2);
  EXPECT_STREQ(buffer, ".");
  EXPECT_EQ(GetLocaleInfoA(0x0407, platform::LOCALE_SDECIMAL, buffer, 8), 0);  // not the user's locale
  EXPECT_EQ(GetLocaleInfoA(platform::LOCALE_USER_DEFAULT, 0x7777, buffer, 8), 0);  // no such setting
}

TEST(HostRegional, WithNoLocaleSetTheSettingsAreThoseOfTheCLocale) {
  // An unset LANG, the C locale by name and a locale that does not exist must all give the same
  // answers. The cast gives the list a single element type, which the loop needs.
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
    // Day names are numbered from Monday, so + 6 is Sunday, unlike tm_wday, where Sunday is 0.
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
    // The two bytes are the UTF-8 form of the a-umlaut. The escape ends at the r, which is no
    // hexadecimal digit.
    EXPECT_EQ(Setting(platform::LOCALE_SMONTHNAME1 + 2), "M\xC3\xA4rz");
    // Format takes its decimal separator from the same locale, so the 20.00 of the C locale
    // becomes 20,00.
    EXPECT_EQ(platform::Format("%.2f", {20.0}), "20,00");
    const double moment = platform::EncodeDate(2024, 3, 5) + platform::EncodeTime(14, 7, 9, 0);
    EXPECT_EQ(platform::DateTimeToStr(moment), "05.03.2024 14:07:09");
  }
  {
    // Each setting follows its own category.
    const ScopedEnvironment lang("LANG", german.name().c_str());
    // LC_NUMERIC outranks LANG for the decimal separator alone; the date format still comes from
    // LANG.
    const ScopedEnvironment numeric("LC_NUMERIC", "C");
    EXPECT_EQ(Setting(platform::LOCALE_SDECIMAL), ".");
    EXPECT_EQ(Setting(platform::LOCALE_SSHORTDATE), "dd.MM.yyyy");
  }
  {
    // LC_ALL outranks both.
    const ScopedEnvironment time("LC_TIME", "C");
    // LC_TIME=C by itself would give MM/dd/yy, so the German date below shows that LC_ALL wins.
    const ScopedEnvironment all("LC_ALL", german.name().c_str());
    EXPECT_EQ(Setting(platform::LOCALE_SDECIMAL), ",");
    EXPECT_EQ(Setting(platform::LOCALE_SSHORTDATE), "dd.MM.yyyy");
  }
}

class HostDateTimeText : public ::testing::TestWithParam<const char*> {};

TEST_P(HostDateTimeText, PrintsWhatTheCLibraryPrintsForTheLocalesFormats) {
  const std::string language = GetParam();
  // Filled only for a language other than C, which needs no compiling. It is declared before path,
  // so the folder name outlives the variable that points to it.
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
  // The moments include midnight, noon, half past midnight, the last second of a day and one-digit
  // fields, where padding and twelve-hour clocks tend to differ.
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
    // timegm and gmtime_r both work in UTC, so the machine's time zone cannot shift the hour.
    gmtime_r(&seconds, &moment);
    std::string expected = Strftime(locale, nl_langinfo_l(D_FMT, locale), moment);
    // DateTimeToStr leaves out the time at exact midnight, so 1999-12-31 is expected as a date
    // alone, while 00:30:00 keeps its time.
    if (m.hour != 0 || m.minute != 0 || m.second != 0)
      expected += " " + Strftime(locale, nl_langinfo_l(T_FMT, locale), moment);
    const double value = platform::EncodeDate(m.year, m.month, m.day) + platform::EncodeTime(m.hour, m.minute, m.second, 0);
    EXPECT_EQ(platform::DateTimeToStr(value), expected) << m.year << "-" << m.month << "-" << m.day << " " << m.hour;
  }
  freelocale(locale);
}

// Each language is a test of its own, so one that localedef cannot compile is skipped without
// stopping the others.
INSTANTIATE_TEST_SUITE_P(Locales, HostDateTimeText, ::testing::Values("C", "de_DE", "en_US", "ja_JP", "ko_KR"));

}  // namespace
