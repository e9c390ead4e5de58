#include "tools/report_output.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "tools/openmetrics.h"

namespace report {
namespace {

bool SameFile(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

bool IsStreamOrDevice(mode_t mode) {
  return S_ISCHR(mode) || S_ISFIFO(mode) || S_ISSOCK(mode) || S_ISBLK(mode);
}

// All of `content` to `fd`; false with errno set when a write fails.
bool WriteAll(int fd, std::string_view content) {
  for (std::size_t written = 0; written < content.size();) {
    const ssize_t n = ::write(fd, content.data() + written, content.size() - written);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    written += static_cast<std::size_t>(n);
  }
  return true;
}

OutputResult Failed(std::string& error, const std::string& what) {
  error = what + ": " + std::strerror(errno);
  return OutputResult::kFailed;
}

OutputResult Refused(std::string& error, const std::string& what) {
  error = what;
  return OutputResult::kRefused;
}

// The standard stream (1 or 2) that `target` is, or -1.
int StandardStreamAt(const struct stat& target) {
  for (const int fd : {STDOUT_FILENO, STDERR_FILENO}) {
    struct stat stream {};
    if (::fstat(fd, &stream) == 0 && SameFile(stream, target)) return fd;
  }
  return -1;
}

// A character device or FIFO named directly, written in place. The open
// neither follows a link put there since the check nor waits for a FIFO's
// reader, and what it opened must still be of the kind checked.
OutputResult WriteThrough(const std::string& path, const struct stat& checked, std::string_view content,
                          std::string& error) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_NOFOLLOW | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    if (errno == ENXIO) return Refused(error, path + " is a FIFO that no program reads");
    return Failed(error, "cannot open " + path);
  }
  struct stat opened {};
  if (::fstat(fd, &opened) != 0 || !SameFile(opened, checked)) {
    ::close(fd);
    return Refused(error, path + " changed while it was opened");
  }
  // A reader that is slow is waited for, as a shell's redirection would.
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags >= 0) (void)::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
  const bool written = WriteAll(fd, content);
  const int saved = errno;
  ::close(fd);
  errno = saved;
  return written ? OutputResult::kWritten : Failed(error, "cannot write " + path);
}

}  // namespace

OutputResult WriteOutput(const std::string& path, std::string_view content, std::string& error) {
  struct stat entry {};
  if (::lstat(path.c_str(), &entry) == 0) {
    struct stat target = entry;
    const bool link = S_ISLNK(entry.st_mode);
    const bool leadsSomewhere = !link || ::stat(path.c_str(), &target) == 0;
    if (leadsSomewhere) {
      // A regular file named directly is put in place like any other.
      const int stream = link || IsStreamOrDevice(target.st_mode) ? StandardStreamAt(target) : -1;
      if (stream >= 0) {
        if (WriteAll(stream, content)) return OutputResult::kWritten;
        return Failed(error, "cannot write " + path);
      }
      if (!link && (S_ISCHR(entry.st_mode) || S_ISFIFO(entry.st_mode)))
        return WriteThrough(path, entry, content, error);
      if (IsStreamOrDevice(target.st_mode)) {
        return Refused(error, path + (link ? " is a link to a device, FIFO or socket"
                                           : " is a block device or a socket") +
                                  "; it is neither replaced nor written to");
      }
    }
  }
  return WriteFileAtomically(path, content, error) ? OutputResult::kWritten : OutputResult::kFailed;
}

}  // namespace report
