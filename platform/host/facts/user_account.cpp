#include "platform/host/facts/user_account.h"

#include <pwd.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "platform/host/facts/fact_text.h"
#include "platform/host/facts/source_notes.h"
#include <vector>

namespace platform::host {

std::optional<std::string> EffectiveUserName() {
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
      NoteMissing("GetUserNameA", error != 0 ? "the user database: " + std::string(std::strerror(error))
                                             : "the user database has no entry for user id " + std::to_string(user));
      return std::nullopt;
    }
    // A name with a control character is no account name: no name at all.
    if (!IsPlainText(found->pw_name)) {
      NoteMissing("GetUserNameA", "the user database's name for user id " + std::to_string(user) +
                                      " holds a control character");
      return std::nullopt;
    }
    NoteSource("GetUserNameA", "the user database (getpwuid_r) for user id " + std::to_string(user));
    return std::string(found->pw_name);
  }
  return std::nullopt;
}

}  // namespace platform::host
