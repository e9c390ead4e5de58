/*
 * Maps machine paths below a chosen root and reads files, links and directories there with plain
 * system calls. PathOf is applied before a path reaches the kernel, so a recorded tree answers
 * like the live one. ReadLine builds on ReadFile and LinkName on ReadLink. ReadFile logs a read
 * error under the name ReadFailureFact gives, and WhyUnread later looks it up under the same name
 * to explain an empty result.
 */
#include "platform/host/facts/source_root.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>


namespace platform::host {

namespace {

// Below "/" the failures are this machine's, one log for every root of it.
std::shared_ptr<FailureLog> FailureLogOf(const std::string& root) {
  // The empty deleter lets the pointer refer to the process-wide log without owning it; the
  // default one would try to delete it.
  if (root == "/") return std::shared_ptr<FailureLog>(&ThisMachineFailures(), [](FailureLog*) {});
  return std::make_shared<FailureLog>();
}

}  // namespace

// The class declares root_ before failures_, and members are initialised in that order, so the log
// is chosen from a root already set.
SourceRoot::SourceRoot() : failures_(FailureLogOf(root_)) {}

SourceRoot::SourceRoot(std::string root)
    : root_(root.empty() ? "/" : std::move(root)), failures_(FailureLogOf(root_)) {}

// Root "/tmp/tree/" and "/proc/meminfo" give "/tmp/tree/proc/meminfo": one trailing slash is
// dropped, and one is added where the machine path has none.
std::string SourceRoot::PathOf(std::string_view machinePath) const {
  if (root_ == "/") return std::string(machinePath);
  std::string path = root_;
  if (path.back() == '/') path.pop_back();
  if (!machinePath.starts_with('/')) path += '/';
  path += machinePath;
  return path;
}

std::optional<std::string> SourceRoot::ReadFile(std::string_view machinePath, std::size_t limit) const {
  // O_NONBLOCK: a named pipe or a device must not hold the snapshot.
  int fd;
  do {
    fd = open(PathOf(machinePath).c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return std::nullopt;
  struct stat info {};
  // The open descriptor is checked, not the path, so the answer holds for the very file that is
  // read next.
  if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    close(fd);
    return std::nullopt;
  }
  // Kernel attributes report a size of 4096 or 0 whatever they hold, so
  // the file is read until its end, not for its stated size.
  std::string content;
  char buffer[4096];
  while (content.size() < limit) {
    // The smaller size keeps the content within the limit: with a limit of 5000 and 4096 bytes
    // held, at most 904 more are asked for. A longer file is cut there without an error.
    const ssize_t n = read(fd, buffer, std::min(sizeof buffer, limit - content.size()));
    if (n < 0 && errno == EINTR) continue;  // interrupted by a signal: read on
    if (n < 0) {
      // The cause stays known to the report of sources: the file is there
      // but would not be read.
      failures_->Add(ReadFailureFact(machinePath), std::string(std::strerror(errno)));
      // Closed only after the cause is logged, since close may change errno.
      close(fd);
      return std::nullopt;
    }
    if (n == 0) break;
    content.append(buffer, static_cast<std::size_t>(n));
  }
  close(fd);
  return content;
}

std::optional<std::string> SourceRoot::ReadLine(std::string_view machinePath) const {
  auto content = ReadFile(machinePath, 4096);
  if (!content) return std::nullopt;
  std::string_view line(*content);
  // Without a line end, find gives npos and the whole text is kept. An empty file thus gives an
  // empty string, not nothing.
  line = line.substr(0, line.find('\n'));
  while (!line.empty() && (line.back() == ' ' || line.back() == '\t' || line.back() == '\r')) line.remove_suffix(1);
  while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) line.remove_prefix(1);
  return std::string(line);
}

std::optional<std::string> SourceRoot::ReadLink(std::string_view machinePath) const {
  char target[4096];
  const ssize_t n = readlink(PathOf(machinePath).c_str(), target, sizeof target);
  // readlink cuts a long target silently and adds no terminator, so a result that fills the buffer
  // may be incomplete and is refused.
  if (n <= 0 || static_cast<std::size_t>(n) >= sizeof target) return std::nullopt;
  return std::string(target, static_cast<std::size_t>(n));
}

std::optional<std::string> SourceRoot::LinkName(std::string_view machinePath) const {
  auto target = ReadLink(machinePath);
  if (!target) return std::nullopt;
  while (!target->empty() && target->back() == '/') target->pop_back();
  // A target of slashes alone has become empty here and is returned as an empty name.
  const auto slash = target->rfind('/');
  return slash == std::string::npos ? *target : target->substr(slash + 1);
}

std::vector<std::string> SourceRoot::List(std::string_view machinePath) const {
  std::vector<std::string> names;
  DIR* dir = opendir(PathOf(machinePath).c_str());
  if (dir == nullptr) return names;
  while (const dirent* entry = readdir(dir)) {
    const std::string_view name = entry->d_name;
    if (name != "." && name != "..") names.emplace_back(name);
  }
  closedir(dir);
  // readdir promises no order. This one is by bytes, so "card10" comes before "card2".
  std::sort(names.begin(), names.end());
  return names;
}

std::string SourceRoot::ReadFailureFact(std::string_view machinePath) {
  return "read " + std::string(machinePath);
}

std::string SourceRoot::WhyUnread(std::string_view machinePath) const {
  const std::string path(machinePath);
  const std::string below = PathOf(machinePath);
  struct stat info {};
  // lstat looks at the entry itself, so a link with a missing target is told apart below from a
  // path that is missing.
  if (lstat(below.c_str(), &info) != 0)
    return errno == ENOENT || errno == ENOTDIR ? path + " is missing" : path + ": " + std::strerror(errno);
  if (S_ISLNK(info.st_mode) && stat(below.c_str(), &info) != 0) return path + " is a link that leads nowhere";
  if (!S_ISREG(info.st_mode) && !S_ISDIR(info.st_mode)) return path + " is not a regular file";
  if (access(below.c_str(), R_OK) != 0) return path + " cannot be read: " + std::strerror(errno);
  if (const auto failed = failures_->LastOf(ReadFailureFact(machinePath)))
    return "reading " + path + " failed: " + *failed;
  return path + " does not hold what it should";
}

// Follows links, so a link that leads nowhere does not exist here.
bool SourceRoot::Exists(std::string_view machinePath) const {
  struct stat info {};
  return stat(PathOf(machinePath).c_str(), &info) == 0;
}

}  // namespace platform::host
