#include <pthread.h>
#include <sys/resource.h>
#include <time.h>

#include <cerrno>
#include <cstdint>
#include <map>
#include <optional>

#include "platform/host/host_services.h"
#include "platform/host/kernel/priority_model.h"

namespace platform {
namespace {

using host::ThreadScheduling;

// The pseudo-handles GetCurrentProcess and GetCurrentThread hand out; as on
// the platform they always mean the caller's own process and thread.
HANDLE const kCurrentProcess = reinterpret_cast<HANDLE>(static_cast<std::intptr_t>(-1));
HANDLE const kCurrentThread = reinterpret_cast<HANDLE>(static_cast<std::intptr_t>(-2));

constexpr std::int64_t kNanosecondsPerSecond = 1'000'000'000;
// Sleep blocks until this long before its deadline and waits out the rest on
// the clock, so that it returns at the deadline and not a scheduler tick late.
constexpr std::int64_t kSpinNanoseconds = 1'500'000;

std::int64_t MonotonicNanoseconds() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return std::int64_t{ts.tv_sec} * kNanosecondsPerSecond + ts.tv_nsec;
}

thread_local DWORD lastError = ERROR_SUCCESS;

BOOL Fail(DWORD error) {
  lastError = error;
  return 0;
}

ThreadScheduling ReadScheduling() {
  ThreadScheduling s;
  errno = 0;
  // PRIO_PROCESS with 0 names the calling thread on Linux.
  s.nice = getpriority(PRIO_PROCESS, 0);
  sched_param param{};
  pthread_getschedparam(pthread_self(), &s.policy, &param);
  s.rtPriority = param.sched_priority;
  return s;
}

int MaxFifoPriority() { return sched_get_priority_max(SCHED_FIFO); }

class HostKernelServices final : public KernelServices {
 public:
  HANDLE GetCurrentProcess() override { return kCurrentProcess; }
  HANDLE GetCurrentThread() override { return kCurrentThread; }

  DWORD GetPriorityClass(HANDLE process) override {
    if (process != kCurrentProcess) return Fail(ERROR_INVALID_HANDLE);
    return ClassOf(ReadScheduling().nice);
  }

  int GetThreadPriority(HANDLE thread) override {
    if (thread != kCurrentThread) {
      lastError = ERROR_INVALID_HANDLE;
      return THREAD_PRIORITY_ERROR_RETURN;
    }
    return PriorityOf(ReadScheduling());
  }

  BOOL SetPriorityClass(HANDLE process, DWORD priorityClass) override {
    if (process != kCurrentProcess) return Fail(ERROR_INVALID_HANDLE);
    if (!host::IsPriorityClass(priorityClass)) return Fail(ERROR_INVALID_PARAMETER);

    PriorityBook& book = Book();
    const int current = ReadScheduling().nice;
    const DWORD reported = ClassOf(current);
    book.realTimeRequested = priorityClass == REALTIME_PRIORITY_CLASS;
    if (priorityClass == reported) return 1;

    const auto left = book.niceOfClass.find(priorityClass);
    const bool restoring = left != book.niceOfClass.end();
    int target = host::NiceOfPriorityClass(priorityClass);
    if (restoring) {
      target = left->second;
    } else if (priorityClass == REALTIME_PRIORITY_CLASS) {
      target = LowestNiceAllowed(current);
    }
    if (target != current && setpriority(PRIO_PROCESS, 0, target) != 0) return Fail(ERROR_ACCESS_DENIED);

    // Without the right to real time the thread has the best class it may:
    // the one its lowest niceness stands for, as the platform grants the
    // high class in its place.
    DWORD granted = priorityClass;
    if (priorityClass == REALTIME_PRIORITY_CLASS && target != -20)
      granted = target < current ? host::PriorityClassOfNice(target) : reported;
    if (restoring) book.niceOfClass.erase(left);
    if (granted != reported) book.niceOfClass[reported] = current;
    book.classSet = ClassRecord{granted, target};
    return 1;
  }

  BOOL SetThreadPriority(HANDLE thread, int priority) override {
    if (thread != kCurrentThread) return Fail(ERROR_INVALID_HANDLE);
    if (!host::IsThreadPriority(priority)) return Fail(ERROR_INVALID_PARAMETER);

    PriorityBook& book = Book();
    const ThreadScheduling current = ReadScheduling();
    const int reported = PriorityOf(current);
    if (priority == reported) return 1;

    const auto left = book.schedulingOfPriority.find(priority);
    const bool restoring = left != book.schedulingOfPriority.end();
    ThreadScheduling target = current;
    if (restoring) {
      target = left->second;
    } else if (priority == THREAD_PRIORITY_TIME_CRITICAL && book.realTimeRequested) {
      target.policy = SCHED_FIFO;
      target.rtPriority = MaxFifoPriority();
    } else if (priority == THREAD_PRIORITY_IDLE) {
      target.policy = SCHED_IDLE;
      target.rtPriority = 0;
    } else if (current.policy != SCHED_OTHER && current.policy != SCHED_BATCH) {
      target.policy = SCHED_OTHER;
      target.rtPriority = 0;
    }

    if (!host::SamePolicy(target, current)) {
      sched_param param{};
      param.sched_priority = target.rtPriority;
      if (pthread_setschedparam(pthread_self(), target.policy, &param) != 0) {
        // A real-time policy the process may not have: the thread keeps the
        // best it may have, the lowest niceness its class already gave it.
        if (target.policy != SCHED_FIFO || restoring) return Fail(ERROR_ACCESS_DENIED);
        return 1;
      }
    }
    if (restoring) book.schedulingOfPriority.erase(left);
    book.schedulingOfPriority[reported] = current;
    book.threadSet = ThreadRecord{priority, ReadScheduling()};
    return 1;
  }

  void Sleep(DWORD milliseconds) override {
    const std::int64_t start = MonotonicNanoseconds();
    if (milliseconds == 0) {
      sched_yield();
      return;
    }
    const std::int64_t deadline = start + std::int64_t{milliseconds} * 1'000'000;
    const std::int64_t wake = deadline - kSpinNanoseconds;
    if (wake > start) {
      const timespec until{static_cast<time_t>(wake / kNanosecondsPerSecond),
                           static_cast<long>(wake % kNanosecondsPerSecond)};
      while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &until, nullptr) == EINTR) {
      }
    }
    while (MonotonicNanoseconds() < deadline) {
    }
  }

  BOOL QueryPerformanceFrequency(LARGE_INTEGER* frequency) override {
    frequency->QuadPart = kNanosecondsPerSecond;
    return 1;
  }

  BOOL QueryPerformanceCounter(LARGE_INTEGER* count) override {
    count->QuadPart = MonotonicNanoseconds();
    return 1;
  }

  DWORD GetLastError() override { return lastError; }

 private:
  struct ClassRecord {
    DWORD reported;
    int nice;
  };
  struct ThreadRecord {
    int reported;
    ThreadScheduling scheduling;
  };

  // What this layer knows of one thread's priorities beyond what Linux keeps.
  // Per thread, as the niceness and the policy are.
  struct PriorityBook {
    // The exact state last left while it read as that class or priority, so
    // that setting the value read then puts back exactly that state,
    // niceness and policy included.
    std::map<DWORD, int> niceOfClass;
    std::map<int, ThreadScheduling> schedulingOfPriority;
    // The class and priority last granted, read back while the state they
    // produced stands; otherwise the state tells them.
    std::optional<ClassRecord> classSet;
    std::optional<ThreadRecord> threadSet;
    // The class last asked for was real time: a time-critical thread then
    // asks for a real-time policy.
    bool realTimeRequested = false;
  };

  static PriorityBook& Book() {
    thread_local PriorityBook book;
    return book;
  }

  static DWORD ClassOf(int nice) {
    const PriorityBook& book = Book();
    if (book.classSet && book.classSet->nice == nice) return book.classSet->reported;
    return host::PriorityClassOfNice(nice);
  }

  static int PriorityOf(const ThreadScheduling& s) {
    const PriorityBook& book = Book();
    if (book.threadSet && host::SamePolicy(book.threadSet->scheduling, s)) return book.threadSet->reported;
    return host::ThreadPriorityOfPolicy(s.policy, s.rtPriority, MaxFifoPriority());
  }

  // The lowest niceness this thread may take: -20 with the right to raise
  // priorities, else the floor RLIMIT_NICE allows, never above the current.
  static int LowestNiceAllowed(int current) {
    if (setpriority(PRIO_PROCESS, 0, -20) == 0) {
      setpriority(PRIO_PROCESS, 0, current);
      return -20;
    }
    rlimit limit{};
    int floor = current;
    if (getrlimit(RLIMIT_NICE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY) {
      const int allowed = 20 - static_cast<int>(limit.rlim_cur);
      if (allowed < floor) floor = allowed;
    }
    return floor;
  }
};

}  // namespace

KernelServices& HostKernel() {
  static HostKernelServices services;
  return services;
}

}  // namespace platform
