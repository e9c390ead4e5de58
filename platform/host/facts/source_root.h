// The directory below which the host reads this machine's files: "/" on a
// real machine, or a recorded tree of /proc, /sys and /etc from another
// machine in a test. Every read is bounded and never fails loudly: a file
// that is missing, unreadable or not a regular file simply has no content.
// A read interrupted by a signal goes on; a read that fails otherwise is
// kept with its cause in the root's failure log, for the report of sources.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/host/facts/failure_log.h"

namespace platform::host {

class SourceRoot {
 public:
  // The real machine, whose failures are ThisMachineFailures().
  SourceRoot();
  // A tree below `root`, with a failure log of its own that copies share.
  explicit SourceRoot(std::string root);

  const std::string& Root() const { return root_; }

  // The path below the root of an absolute machine path ("/proc/meminfo").
  std::string PathOf(std::string_view machinePath) const;

  // The content of a regular file or a kernel attribute, at most `limit`
  // bytes; nothing when it cannot be read.
  std::optional<std::string> ReadFile(std::string_view machinePath, std::size_t limit = kDefaultLimit) const;
  // The first line of a file, without its line end and surrounding blanks,
  // as sysfs attributes hold one value; nothing when it cannot be read.
  std::optional<std::string> ReadLine(std::string_view machinePath) const;
  // The target of a symbolic link as stored; nothing when it is no link.
  std::optional<std::string> ReadLink(std::string_view machinePath) const;
  // The last part of a link's target ("../../bus/pci/drivers/e1000e" gives
  // "e1000e"); nothing when it is no link.
  std::optional<std::string> LinkName(std::string_view machinePath) const;
  // The names in a directory, sorted; empty when it cannot be listed.
  std::vector<std::string> List(std::string_view machinePath) const;
  bool Exists(std::string_view machinePath) const;

  // Why a file of the machine gave nothing or nothing usable, as the report
  // of sources says it: "/sys/class/dmi/id/bios_date is missing", "... cannot
  // be read: Permission denied", "reading ... failed: Input/output error"
  // (a read error the file's last read met), or, for a file that reads
  // well, that its content is not what it should be.
  std::string WhyUnread(std::string_view machinePath) const;
  // The name under which a failed read of a file is logged.
  static std::string ReadFailureFact(std::string_view machinePath);

  // The failures met below this root: failed reads, and those the services
  // reading here log.
  FailureLog& Failures() const { return *failures_; }

  static constexpr std::size_t kDefaultLimit = 1 << 20;

 private:
  std::string root_ = "/";
  std::shared_ptr<FailureLog> failures_;
};

}  // namespace platform::host
