#include "platform/host/facts/socket_deadline.h"

#include <poll.h>
#include <sys/socket.h>

#include <cerrno>

namespace platform::host {

int MillisecondsLeft(DeadlineClock::time_point deadline) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - DeadlineClock::now()).count();
  return left > 0 ? static_cast<int>(left) : 0;
}

bool WaitFor(int fd, short events, DeadlineClock::time_point deadline) {
  for (;;) {
    const int left = MillisecondsLeft(deadline);
    if (left == 0) return false;
    pollfd poll{fd, events, 0};
    const int ready = ::poll(&poll, 1, left);
    if (ready < 0 && errno == EINTR) continue;
    return ready > 0;
  }
}

bool SendAllWithin(int fd, std::string_view bytes, DeadlineClock::time_point deadline) {
  while (!bytes.empty()) {
    const ssize_t sent = ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (sent > 0) {
      bytes.remove_prefix(static_cast<std::size_t>(sent));
    } else if (!(sent < 0 && (errno == EINTR || ((errno == EAGAIN || errno == EWOULDBLOCK) &&
                                                 WaitFor(fd, POLLOUT, deadline))))) {
      return false;
    }
  }
  return true;
}

}  // namespace platform::host
