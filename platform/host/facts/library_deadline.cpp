#include "platform/host/facts/library_deadline.h"

#include <pthread.h>

#include <new>
#include <utility>

namespace platform::host {
namespace {

// The libraries' deepest paths (the resolver's, libasound's configuration
// parser) use some dozens of KiB; the default of 8 MiB would be reserved
// for every call, which a small address-space limit may not allow.
constexpr std::size_t kWorkerStack = 1 << 20;

void* RunWork(void* argument) {
  const std::unique_ptr<std::function<void()>> work(static_cast<std::function<void()>*>(argument));
  (*work)();
  return nullptr;
}

}  // namespace

bool StartDetached(std::function<void()> work) {
  auto* owned = new (std::nothrow) std::function<void()>(std::move(work));
  if (owned == nullptr) return false;
  pthread_attr_t attributes;
  if (pthread_attr_init(&attributes) != 0) {
    delete owned;
    return false;
  }
  pthread_attr_setstacksize(&attributes, kWorkerStack);
  pthread_attr_setdetachstate(&attributes, PTHREAD_CREATE_DETACHED);
  pthread_t thread;
  const bool started = pthread_create(&thread, &attributes, RunWork, owned) == 0;
  pthread_attr_destroy(&attributes);
  if (!started) delete owned;
  return started;
}

std::string WhyUnanswered(const BlockingLibrary& library) {
  return std::string(library.name()) + " did not answer within " + std::to_string(library.limit().count()) +
         " ms, or had not before in this run, and was left to itself";
}

}  // namespace platform::host
