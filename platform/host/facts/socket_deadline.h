// Socket work bounded by one deadline for a whole exchange with a server,
// rather than a timeout per read that a slow server renews with every byte.
#pragma once

#include <chrono>
#include <string_view>

namespace platform::host {

using DeadlineClock = std::chrono::steady_clock;

// What is left until the deadline, in whole milliseconds; 0 once it passed.
int MillisecondsLeft(DeadlineClock::time_point deadline);

// Waits for `events` (POLLIN, POLLOUT) on `fd`; false when the deadline
// passed first.
bool WaitFor(int fd, short events, DeadlineClock::time_point deadline);

// Sends all of `bytes` on the non-blocking socket `fd` before the deadline.
bool SendAllWithin(int fd, std::string_view bytes, DeadlineClock::time_point deadline);

}  // namespace platform::host
