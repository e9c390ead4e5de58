#include "platform/host/facts/user_account.h"

#include <pwd.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "platform/host/facts/fact_text.h"

namespace platform::host {

Fact<std::string> EffectiveUserName() {
  const uid_t user = geteuid();
  const long suggested = sysconf(_SC_GETPW_R_SIZE_MAX);
  std::size_t capacity = suggested > 0 ? static_cast<std::size_t>(suggested) : 1024;
  // An entry with long fields needs a larger buffer than the suggestion;
  // a megabyte holds any real one.
  while (capacity <= (std::size_t{1} << 20)) {
    std::vector<char> strings(capacity);
    passwd entry{};
    passwd* found = nullptr;
    const int error = getpwuid_r(user, &entry, strings.data(), strings.size(), &found);
    if (error == EINTR) continue;
    if (error == ERANGE) {
      capacity *= 2;
      continue;
    }
    if (error != 0 || found == nullptr || found->pw_name == nullptr) {
      return Fact<std::string>::Missing(error != 0 ? "the user database: " + std::string(std::strerror(error))
                                                   : "the user database has no entry for user id " +
                                                         std::to_string(user));
    }
    // A name with a control character is no account name: no name at all.
    if (!IsPlainText(found->pw_name)) {
      return Fact<std::string>::Missing("the user database's name for user id " + std::to_string(user) +
                                        " holds a control character");
    }
    return Fact<std::string>::Found(found->pw_name,
                                    "the user database (getpwuid_r) for user id " + std::to_string(user));
  }
  return Fact<std::string>::Missing("the user database's entry for user id " + std::to_string(user) +
                                    " does not fit in 1 MiB");
}

}  // namespace platform::host
