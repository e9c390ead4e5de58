// Ends an exchange with a server at a deadline whatever the server does.
// libcups waits anew for each piece of an answer, so a server that sends a
// byte now and then holds its calls for as long as it likes; shutting the
// connection's socket down from another thread ends every wait on it at
// once, and libcups' call fails as it does when the server goes away.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "platform/host/facts/socket_deadline.h"

namespace platform::host {

class SocketWatchdog {
 public:
  using Clock = DeadlineClock;

  explicit SocketWatchdog(Clock::time_point deadline);
  // Stops watching; the socket watched must still be open until then.
  ~SocketWatchdog();
  SocketWatchdog(const SocketWatchdog&) = delete;
  SocketWatchdog& operator=(const SocketWatchdog&) = delete;

  // The socket to shut down at the deadline (libcups may connect anew and
  // so change it); at once when the deadline has passed. A negative `fd`
  // is none.
  void Watch(int fd);
  // Whether the deadline passed while watching.
  bool Expired() const;

 private:
  void ShutDownLocked();
  void Run(Clock::time_point deadline);

  mutable std::mutex mutex_;
  std::condition_variable stop_;
  bool stopping_ = false;
  bool expired_ = false;
  int fd_ = -1;
  // The socket's identity when it was handed over: should libcups close it
  // and the number be given to another file, that file is left alone.
  dev_t device_ = 0;
  ino_t inode_ = 0;
  std::thread thread_;
};

}  // namespace platform::host
