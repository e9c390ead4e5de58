// Calls into system libraries that may never return. The C library and
// libasound read files the machine's administrator or the user's own
// environment can make anything: a FIFO as /etc/hosts, /etc/passwd or the
// zone file, /dev/urandom as the user database, a FIFO as a sound card's
// control device. Their calls then wait without end (or read without end),
// and no option of theirs bounds them. Such a call runs here on a worker
// thread of its own and is waited for until a deadline; one that has not
// answered by then is abandoned: the worker goes on alone, detached, its
// answer dropped when it comes, and the program does not wait for it when
// it ends. A library that did not answer once is not asked again in this
// process: the abandoned call may hold the library's lock, and a second
// call would only wait behind it.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace platform::host {

// What every such call gets: as long as the X server's and the print
// server's answers get, and far longer than any library needs to read a
// regular file.
inline constexpr std::chrono::milliseconds kLibraryCallLimit{2000};

// One library source asked through BoundedCall: remembers whether a call
// of it was abandoned.
class BlockingLibrary {
 public:
  explicit BlockingLibrary(const char* name) : name_(name) {}
  const char* name() const { return name_; }
  bool stuck() const { return stuck_.load(); }
  // The limit the abandoned call was given.
  std::chrono::milliseconds limit() const { return std::chrono::milliseconds(limit_.load()); }
  void MarkStuck(std::chrono::milliseconds limit) {
    limit_.store(limit.count());
    stuck_.store(true);
  }

 private:
  const char* name_;
  std::atomic<bool> stuck_{false};
  std::atomic<std::chrono::milliseconds::rep> limit_{0};
};

// Starts `work` on a detached thread with a stack of its own size; false
// when no thread could be started (the address space is exhausted).
bool StartDetached(std::function<void()> work);

// Why a bounded call of `library` gave no answer, as the report of sources
// says it: it did not answer within the limit, or had not before.
std::string WhyUnanswered(const BlockingLibrary& library);

// `call`'s result, or nothing when it did not answer by `limit` or the
// library did not answer before. Where no worker can be started (the
// address space is exhausted) the call is made on this thread, unbounded.
// `call` must own all it uses (capture by value): it may outlive the caller.
template <typename Result>
std::optional<Result> BoundedCall(BlockingLibrary& library, std::function<Result()> call,
                                  std::chrono::milliseconds limit = kLibraryCallLimit) {
  if (library.stuck()) return std::nullopt;
  struct Answer {
    std::mutex mutex;
    std::condition_variable done;
    bool finished = false;
    std::optional<Result> result;
  };
  const auto answer = std::make_shared<Answer>();
  const bool started = StartDetached([answer, call] {
    std::optional<Result> result;
    try {
      result = call();
    } catch (...) {  // out of memory on the worker: no answer
    }
    const std::lock_guard lock(answer->mutex);
    answer->result = std::move(result);
    answer->finished = true;
    answer->done.notify_all();
  });
  if (!started) return call();
  std::unique_lock lock(answer->mutex);
  if (!answer->done.wait_for(lock, limit, [&] { return answer->finished; })) {
    library.MarkStuck(limit);
    return std::nullopt;
  }
  return std::move(answer->result);
}

}  // namespace platform::host
