// The failures a machine's sources and services met and went on from, in
// the order met, for the report of sources: a file that opened but would
// not be read, an area of the registry that stopped part-way, a priority
// that could not be put back. Each is named by what failed ("read
// /proc/meminfo", "registry area video", "SetPriorityClass").
#pragma once

#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform::host {

class FailureLog {
 public:
  void Add(std::string_view what, std::string why);
  // Every failure as "what: why", in the order met.
  std::vector<std::string> Entries() const;
  // Why `what` last failed; nothing when it never did.
  std::optional<std::string> LastOf(std::string_view what) const;

 private:
  mutable std::mutex mutex_;
  std::vector<std::pair<std::string, std::string>> failures_;
};

// This machine's: its files below "/" and its host services.
FailureLog& ThisMachineFailures();

}  // namespace platform::host
