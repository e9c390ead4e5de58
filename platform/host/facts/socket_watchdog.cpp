#include "platform/host/facts/socket_watchdog.h"

#include <sys/socket.h>
#include <sys/stat.h>

namespace platform::host {

SocketWatchdog::SocketWatchdog(Clock::time_point deadline) : thread_([this, deadline] { Run(deadline); }) {}

SocketWatchdog::~SocketWatchdog() {
  {
    const std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  stop_.notify_one();
  thread_.join();
}

void SocketWatchdog::Watch(int fd) {
  const std::lock_guard lock(mutex_);
  struct stat info {};
  if (fd < 0 || ::fstat(fd, &info) != 0 || !S_ISSOCK(info.st_mode)) {
    fd_ = -1;
    return;
  }
  fd_ = fd;
  device_ = info.st_dev;
  inode_ = info.st_ino;
  if (expired_) ShutDownLocked();
}

bool SocketWatchdog::Expired() const {
  const std::lock_guard lock(mutex_);
  return expired_;
}

void SocketWatchdog::ShutDownLocked() {
  struct stat info {};
  if (fd_ < 0 || ::fstat(fd_, &info) != 0 || info.st_dev != device_ || info.st_ino != inode_) return;
  ::shutdown(fd_, SHUT_RDWR);
}

void SocketWatchdog::Run(Clock::time_point deadline) {
  std::unique_lock lock(mutex_);
  if (stop_.wait_until(lock, deadline, [this] { return stopping_; })) return;
  expired_ = true;
  ShutDownLocked();
}

}  // namespace platform::host
