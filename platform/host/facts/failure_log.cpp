#include "platform/host/facts/failure_log.h"

#include <algorithm>

namespace platform::host {

void FailureLog::Add(std::string_view what, std::string why) {
  const std::lock_guard lock(mutex_);
  failures_.emplace_back(std::string(what), std::move(why));
}

std::vector<std::string> FailureLog::Entries() const {
  const std::lock_guard lock(mutex_);
  std::vector<std::string> entries;
  for (const auto& [what, why] : failures_) entries.push_back(what + ": " + why);
  return entries;
}

std::optional<std::string> FailureLog::LastOf(std::string_view what) const {
  const std::lock_guard lock(mutex_);
  const auto found =
      std::find_if(failures_.rbegin(), failures_.rend(), [&](const auto& failure) { return failure.first == what; });
  if (found == failures_.rend()) return std::nullopt;
  return found->second;
}

FailureLog& ThisMachineFailures() {
  static FailureLog log;
  return log;
}

}  // namespace platform::host
