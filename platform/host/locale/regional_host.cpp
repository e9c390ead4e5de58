// Regional settings from the locale the environment names, as the C
// library resolves it: LC_ALL, else LC_NUMERIC (for the decimal separator)
// or LC_TIME (for dates, times and names), else LANG. A locale that is named
// but not installed leaves the "C" locale in force, as it does for a program
// that asks for the environment's locale and is refused. Texts are passed on
// in the locale's own encoding.
#include <langinfo.h>
#include <locale.h>

#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include "platform/host/host_services.h"
#include "platform/host/facts/environment_files.h"
#include "platform/host/locale/locale_pictures.h"
#include "platform/host/facts/fact_text.h"
#include "platform/regional.h"

namespace platform {
namespace {

// One category of the environment's locale, for the lifetime of the object.
class LocaleCategory {
 public:
  LocaleCategory(int mask, const char* category)
      : locale_(host::UsableLocaleFiles(category) ? newlocale(mask, "", nullptr) : nullptr) {
    if (locale_ == nullptr) locale_ = newlocale(mask, "C", nullptr);
  }
  ~LocaleCategory() {
    if (locale_ != nullptr) freelocale(locale_);
  }
  LocaleCategory(const LocaleCategory&) = delete;
  LocaleCategory& operator=(const LocaleCategory&) = delete;

  bool valid() const { return locale_ != nullptr; }
  std::string_view Item(nl_item item) const { return nl_langinfo_l(item, locale_); }

 private:
  locale_t locale_;
};

// Day names come Sunday first from the C library, Monday first on the platform.
nl_item DayItem(nl_item sunday, LCTYPE offset) { return sunday + static_cast<nl_item>((offset + 1) % 7); }

// The text of a setting, or nothing when this machine has no answer for it.
std::optional<std::string> SettingText(LCTYPE type) {
  if (type == LOCALE_SDECIMAL) {
    const LocaleCategory numeric(LC_NUMERIC_MASK, "LC_NUMERIC");
    if (!numeric.valid()) return std::nullopt;
    return std::string(numeric.Item(RADIXCHAR));
  }

  const LocaleCategory time(LC_TIME_MASK, "LC_TIME");
  if (!time.valid()) return std::nullopt;
  const host::LocaleTimeFormats formats{time.Item(D_FMT), time.Item(T_FMT), time.Item(T_FMT_AMPM),
                                        time.Item(D_T_FMT)};
  if (type == LOCALE_SSHORTDATE) return host::PictureFromConversions(formats.date, formats);
  if (type == LOCALE_STIMEFORMAT) return host::PictureFromConversions(formats.time, formats);
  if (type == LOCALE_S1159) return std::string(time.Item(AM_STR));
  if (type == LOCALE_S2359) return std::string(time.Item(PM_STR));
  if (type >= LOCALE_SDAYNAME1 && type < LOCALE_SDAYNAME1 + 7)
    return std::string(time.Item(DayItem(DAY_1, type - LOCALE_SDAYNAME1)));
  if (type >= LOCALE_SABBREVDAYNAME1 && type < LOCALE_SABBREVDAYNAME1 + 7)
    return std::string(time.Item(DayItem(ABDAY_1, type - LOCALE_SABBREVDAYNAME1)));
  if (type >= LOCALE_SMONTHNAME1 && type < LOCALE_SMONTHNAME1 + 12)
    return std::string(time.Item(static_cast<nl_item>(MON_1 + static_cast<nl_item>(type - LOCALE_SMONTHNAME1))));
  if (type >= LOCALE_SABBREVMONTHNAME1 && type < LOCALE_SABBREVMONTHNAME1 + 12)
    return std::string(
        time.Item(static_cast<nl_item>(ABMON_1 + static_cast<nl_item>(type - LOCALE_SABBREVMONTHNAME1))));
  return std::nullopt;
}

class HostRegionalSettings final : public RegionalSettings {
 public:
  int GetLocaleInfoA(LCID locale, LCTYPE type, char* data, int capacity) override {
    if (locale != LOCALE_USER_DEFAULT || capacity < 0) return 0;
    const std::optional<std::string> text = SettingText(type);
    // No setting holds a control character; a locale whose text does is
    // broken, and the setting has no answer.
    if (!text || !host::IsPlainText(*text)) return 0;
    const int needed = static_cast<int>(text->size()) + 1;
    if (capacity == 0) return needed;
    if (capacity < needed) return 0;
    std::memcpy(data, text->c_str(), static_cast<std::size_t>(needed));
    return needed;
  }
};

}  // namespace

RegionalSettings& HostRegional() {
  static HostRegionalSettings services;
  return services;
}

}  // namespace platform
