// What rewriting the locale's formats into pictures costs: an ordinary
// locale's date and time, and a crafted locale whose formats name each other
// sixty-one times a level, which would spell out tens of millions of
// characters if followed to the end, and one whose references, followed
// nearly a million times, come to nothing.
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <optional>
#include <string>

#include "platform/host/locale/locale_pictures.h"

namespace {

using Clock = std::chrono::steady_clock;

std::string Repeated(const std::string& text, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += text;
  return out;
}

void Measure(const char* name, std::string_view format, const platform::host::LocaleTimeFormats& locale) {
  const auto start = Clock::now();
  const std::optional<std::string> picture = platform::host::PictureFromConversions(format, locale);
  const double micro = std::chrono::duration<double, std::micro>(Clock::now() - start).count();
  std::printf("%-28s %12.1f us  %s\n", name, micro,
              picture ? (std::to_string(picture->size()) + " characters").c_str() : "no picture");
}

}  // namespace

int main() {
  const platform::host::LocaleTimeFormats german{"%d.%m.%Y", "%T", "%I:%M:%S %p", "%a %d %b %Y %T %Z"};
  Measure("ordinary short date", german.date, german);
  Measure("ordinary long time", german.time, german);

  // 566 bytes: %x leads to %X, %X to %r, %r to %c, each 61 times over, and
  // %c is 200 full stops.
  const std::string date = Repeated("%X", 61), time = Repeated("%r", 61), twelve = Repeated("%c", 61);
  const std::string dateAndTime(200, '.');
  const platform::host::LocaleTimeFormats crafted{date, time, twelve, dateAndTime};
  std::printf("crafted locale: %zu bytes\n", date.size() + time.size() + twelve.size() + dateAndTime.size());
  Measure("crafted short date", crafted.date, crafted);

  // The same references ninety-four times a level, down to an empty %c: no
  // character at all comes of them, however often they are followed.
  const std::string emptyDate = Repeated("%X", 94), emptyTime = Repeated("%r", 94), emptyTwelve = Repeated("%c", 94);
  const platform::host::LocaleTimeFormats hollow{emptyDate, emptyTime, emptyTwelve, ""};
  std::printf("hollow locale: %zu bytes\n", emptyDate.size() + emptyTime.size() + emptyTwelve.size());
  Measure("hollow short date", hollow.date, hollow);

  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  std::printf("peak resident memory         %12ld KiB\n", usage.ru_maxrss);
  return 0;
}
