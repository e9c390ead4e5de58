#include "platform/host/facts/environment_files.h"

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

namespace platform::host {
namespace {

// The names the C library tries for a locale, most specific first:
// language[_territory][.codeset][@modifier], the codeset also in its
// normalised form ("UTF-8" as "utf8").
std::vector<std::string> LocaleNameForms(const std::string& name) {
  const auto at = name.find('@');
  const std::string modifier = at == std::string::npos ? "" : name.substr(at);
  const std::string base = name.substr(0, at);
  const auto dot = base.find('.');
  const std::string codeset = dot == std::string::npos ? "" : base.substr(dot + 1);
  const std::string place = base.substr(0, dot);
  const auto underscore = place.find('_');
  const std::string language = place.substr(0, underscore);
  std::string normal;
  for (const char c : codeset)
    if (std::isalnum(static_cast<unsigned char>(c)))
      normal += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  std::vector<std::string> forms;
  for (const std::string& territory : {place.substr(language.size()), std::string()})
    for (const std::string& code : {codeset.empty() ? "" : "." + codeset, normal.empty() ? "" : "." + normal,
                                    std::string()})
      for (const std::string& mod : {modifier, std::string()}) forms.push_back(language + territory + code + mod);
  return forms;
}

// Whether a file the library may open is missing or regular; a directory
// stands for the SYS_ file of the category in it.
bool MissingOrRegular(const std::string& path, const char* category) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) return true;
  if (S_ISDIR(info.st_mode)) {
    const std::string inner = path + "/SYS_" + category;
    return ::stat(inner.c_str(), &info) != 0 || S_ISREG(info.st_mode);
  }
  return S_ISREG(info.st_mode);
}

}  // namespace

bool UsableZone() {
  const char* tz = std::getenv("TZ");
  if (tz == nullptr || *tz == '\0') return true;
  std::string file = *tz == ':' ? tz + 1 : tz;
  if (file.empty()) return true;
  if (file.front() != '/') {
    const char* folder = std::getenv("TZDIR");
    file = std::string(folder != nullptr && *folder != '\0' ? folder : "/usr/share/zoneinfo") + "/" + file;
  }
  struct stat info {};
  return ::stat(file.c_str(), &info) != 0 || S_ISREG(info.st_mode);
}

bool UsableLocaleFiles(const char* category) {
  const char* folders = std::getenv("LOCPATH");
  if (folders == nullptr || *folders == '\0') return true;
  std::string name;
  for (const char* named : {"LC_ALL", category, "LANG"}) {
    const char* value = std::getenv(named);
    if (value != nullptr && *value != '\0') {
      name = value;
      break;
    }
  }
  if (name.empty() || name == "C" || name == "POSIX") return true;
  const std::string_view list(folders);
  for (std::size_t start = 0; start <= list.size();) {
    const auto end = std::min(list.find(':', start), list.size());
    const std::string folder(list.substr(start, end - start));
    start = end + 1;
    if (folder.empty()) continue;
    for (const std::string& form : LocaleNameForms(name))
      if (!MissingOrRegular(folder + "/" + form + "/" + category, category)) return false;
  }
  return true;
}

}  // namespace platform::host
