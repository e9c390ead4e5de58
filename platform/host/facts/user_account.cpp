#include "platform/host/facts/user_account.h"

#include <pwd.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "platform/host/facts/fact_text.h"
#include "platform/host/facts/library_deadline.h"

namespace platform::host {
namespace {

// What the user database answered for one user id.
struct Entry {
  int error = 0;  // getpwuid_r's, 0 when it answered
  std::optional<std::string> name;
};

Entry LookUp(uid_t user) {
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
    if (error != 0 || found == nullptr || found->pw_name == nullptr) return {error, std::nullopt};
    return {0, std::string(found->pw_name)};
  }
  return {ERANGE, std::nullopt};
}

// The user database is the C library's: /etc/passwd as a FIFO or a device
// that never ends would hold its look-up for good.
BlockingLibrary userDatabase("the user database (getpwuid_r)");

}  // namespace

Fact<std::string> EffectiveUserName() {
  const uid_t user = geteuid();
  const std::optional<Entry> answered = BoundedCall<Entry>(userDatabase, [user] { return LookUp(user); });
  if (!answered) return Fact<std::string>::Missing(WhyUnanswered(userDatabase));
  if (answered->error == ERANGE)
    return Fact<std::string>::Missing("the user database's entry for user id " + std::to_string(user) +
                                      " does not fit in 1 MiB");
  if (!answered->name) {
    return Fact<std::string>::Missing(answered->error != 0
                                          ? "the user database: " + std::string(std::strerror(answered->error))
                                          : "the user database has no entry for user id " + std::to_string(user));
  }
  // A name with a control character is no account name: no name at all.
  if (!IsPlainText(*answered->name)) {
    return Fact<std::string>::Missing("the user database's name for user id " + std::to_string(user) +
                                      " holds a control character");
  }
  return Fact<std::string>::Found(*answered->name, "the user database (getpwuid_r) for user id " + std::to_string(user));
}

bool UserDatabaseAnswers() {
  const uid_t user = geteuid();
  return BoundedCall<Entry>(userDatabase, [user] { return LookUp(user); }).has_value();
}

}  // namespace platform::host
