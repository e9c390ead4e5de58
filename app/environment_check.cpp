#include "app/environment_check.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <iterator>

#include "platform/host/facts/environment_files.h"
#include "platform/host/facts/library_deadline.h"
#include "platform/host/facts/screen_mode.h"
#include "platform/host/facts/user_account.h"

namespace {

// Every category setlocale(LC_ALL, "") loads, by the name of its variable
// and of its file in a locale's folder.
constexpr const char* kLocaleCategories[] = {"LC_CTYPE",    "LC_NUMERIC", "LC_TIME",        "LC_COLLATE",
                                             "LC_MONETARY", "LC_MESSAGES", "LC_PAPER",      "LC_NAME",
                                             "LC_ADDRESS",  "LC_TELEPHONE", "LC_MEASUREMENT", "LC_IDENTIFICATION"};

bool Set(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr && *value != '\0';
}

}  // namespace

std::optional<std::string> MissingDisplay() {
  if (Set("QT_QPA_PLATFORM") || Set("DISPLAY") || Set("WAYLAND_DISPLAY")) return std::nullopt;
  return "no display to open (DISPLAY is not set); start it in a desktop session, or under xvfb-run";
}

std::optional<std::string> UnusableAuthority() {
  if (!Set("DISPLAY")) return std::nullopt;
  const std::optional<std::string> path = platform::host::AuthorityPath();
  struct stat info {};
  if (!path || ::stat(path->c_str(), &info) != 0 || S_ISREG(info.st_mode)) return std::nullopt;
  // The path itself is not shown: it comes from the environment and may hold
  // anything, a line end included.
  if (Set("XAUTHORITY")) return "the X authority file that XAUTHORITY names is not a regular file";
  return "the X authority file .Xauthority in the home folder is not a regular file";
}

std::optional<std::string> UnansweredUserDatabase() {
  if (Set("XDG_RUNTIME_DIR") || platform::host::UserDatabaseAnswers()) return std::nullopt;
  return "the user database did not answer within " + std::to_string(platform::host::kLibraryCallLimit.count()) +
         " ms, and Qt looks the user up in it to name its runtime folder where XDG_RUNTIME_DIR is not set";
}

void UseOnlyRegularLibraryFiles() {
  // Without LOCPATH the C library uses the system's locales only, where a
  // locale the system lacks leaves the "C" locale in force.
  if (!std::all_of(std::begin(kLocaleCategories), std::end(kLocaleCategories), platform::host::UsableLocaleFiles))
    ::unsetenv("LOCPATH");
  // The C library reads a zone file it cannot use as UTC, and so does the
  // host's clock; "UTC0" is a rule that needs no file. A TZDIR holding a
  // "UTC0" that is no regular file goes too.
  if (!platform::host::UsableZone()) {
    ::setenv("TZ", "UTC0", 1);
    if (!platform::host::UsableZone()) ::unsetenv("TZDIR");
  }
}
