#include <pthread.h>
#include <sched.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <map>
#include <cstring>
#include <optional>
#include <string>

#include "platform/host/host_services.h"
#include "platform/host/kernel/affinity_host.h"
#include "platform/host/kernel/last_error.h"
#include "platform/host/kernel/priority_model.h"
#include "platform/host/kernel/thread_times.h"
#include "platform/host/kernel/wake_lateness.h"
#include "platform/host/facts/failure_log.h"

namespace platform {
namespace {

using host::FailWith;
using host::ThreadScheduling;

// The pseudo-handles GetCurrentProcess and GetCurrentThread hand out; as on
// the platform they always mean the caller's own process and thread.
HANDLE const kCurrentProcess = reinterpret_cast<HANDLE>(static_cast<std::intptr_t>(-1));
HANDLE const kCurrentThread = reinterpret_cast<HANDLE>(static_cast<std::intptr_t>(-2));

constexpr std::int64_t kNanosecondsPerSecond = 1'000'000'000;

std::int64_t MonotonicNanoseconds() {
  timespec ts{};
  // It cannot fail for this clock on Linux; should it, the cause is logged
  // for the report of sources and the counter reads 0.
  if (clock_gettime(CLOCK_MONOTONIC, &ts) != 0)
    host::ThisMachineFailures().Add("QueryPerformanceCounter", std::string("CLOCK_MONOTONIC: ") + std::strerror(errno));
  return std::int64_t{ts.tv_sec} * kNanosecondsPerSecond + ts.tv_nsec;
}

ThreadScheduling ReadScheduling() {
  ThreadScheduling s;
  errno = 0;
  // PRIO_PROCESS with 0 names the calling thread on Linux.
  s.nice = getpriority(PRIO_PROCESS, 0);
  if (s.nice == -1 && errno != 0)
    host::ThisMachineFailures().Add("GetPriorityClass", std::string("getpriority: ") + std::strerror(errno));
  sched_param param{};
  if (const int error = pthread_getschedparam(pthread_self(), &s.policy, &param); error != 0)
    host::ThisMachineFailures().Add("GetThreadPriority", std::string("pthread_getschedparam: ") + std::strerror(error));
  s.rtPriority = param.sched_priority;
  return s;
}

int MaxFifoPriority() { return sched_get_priority_max(SCHED_FIFO); }

bool IsRealTimePolicy(int policy) { return policy == SCHED_FIFO || policy == SCHED_RR; }

// 0 or the error number, as pthread_setschedparam answers.
int SetPolicy(int policy, int rtPriority) {
  sched_param param{};
  param.sched_priority = rtPriority;
  return pthread_setschedparam(pthread_self(), policy, &param);
}

// Puts the calling thread under SCHED_FIFO at the highest priority it may
// have and returns that priority, or 0 where it may have none and keeps its
// scheduling. Whether it holds the right to any priority is found by asking
// for the maximum: the kernel's answer counts, not capability bits that a
// user namespace need not honour. Refused, it asks for its allowance.
int TakeHighestFifo(const ThreadScheduling& current) {
  const int max = MaxFifoPriority();
  rlimit limit{};
  const rlim_t allowance = getrlimit(RLIMIT_RTPRIO, &limit) == 0 ? limit.rlim_cur : 0;
  const int highest = host::HighestFifoPriorityAllowed(true, allowance, max);
  if (highest > 0 && SetPolicy(SCHED_FIFO, highest) == 0) return highest;
  int allowed = host::HighestFifoPriorityAllowed(false, allowance, max);
  // A thread already real time above its allowance may stay there: asking
  // for the highest it may have never lowers it.
  if (IsRealTimePolicy(current.policy)) allowed = std::max(allowed, current.rtPriority);
  if (allowed <= 0 || allowed == highest) return 0;
  return SetPolicy(SCHED_FIFO, allowed) == 0 ? allowed : 0;
}

// How late this thread's wake-ups came while it ran in real time, where they
// come within a steady tenth of a millisecond or so.
thread_local host::WakeLateness realTimeLateness = host::RealTimeRecord();
// And while it ran time-shared. Those wake-ups have a tail that no record of
// a few recent ones foresees (a few in a thousand come hundreds of
// microseconds to milliseconds later than the latest of the 32 before them,
// idle or busy), so the margin covers 99 in 100 of the last 256 (about a
// minute of the monitor's ticks) and is trusted after 16. Waiting out the
// full margin instead costs an ordinary user's monitor about 1 % of a core;
// this costs a reading that meets one of the late wake-ups its accuracy
// (the sleep then overshoots), not the median reading's.
thread_local host::WakeLateness timeSharedLateness = host::TimeSharedRecord();

// A time-shared thread's timers may fire up to its timer slack late, 50 µs
// by default, to be merged with others; the sleep's wake-up is timed to the
// microsecond, so the thread asks for the least slack once. A real-time
// thread has none.
void KeepTimerSlackLeast() {
  thread_local const bool kept = prctl(PR_SET_TIMERSLACK, 1UL, 0UL, 0UL, 0UL) == 0;
  (void)kept;
}

class HostKernelServices final : public KernelServices {
 public:
  HANDLE GetCurrentProcess() override { return kCurrentProcess; }
  HANDLE GetCurrentThread() override { return kCurrentThread; }

  DWORD GetPriorityClass(HANDLE process) override {
    if (process != kCurrentProcess) return FailWith(ERROR_INVALID_HANDLE);
    return ClassOf(ReadScheduling().nice);
  }

  int GetThreadPriority(HANDLE thread) override {
    if (thread != kCurrentThread) {
      FailWith(ERROR_INVALID_HANDLE);
      return THREAD_PRIORITY_ERROR_RETURN;
    }
    return PriorityOf(ReadScheduling());
  }

  BOOL SetPriorityClass(HANDLE process, DWORD priorityClass) override {
    if (process != kCurrentProcess) return FailWith(ERROR_INVALID_HANDLE);
    if (!host::IsPriorityClass(priorityClass)) return FailWith(ERROR_INVALID_PARAMETER);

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
    if (target != current && setpriority(PRIO_PROCESS, 0, target) != 0) return FailWith(ERROR_ACCESS_DENIED);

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
    if (thread != kCurrentThread) return FailWith(ERROR_INVALID_HANDLE);
    if (!host::IsThreadPriority(priority)) return FailWith(ERROR_INVALID_PARAMETER);

    PriorityBook& book = Book();
    const ThreadScheduling current = ReadScheduling();
    const int reported = PriorityOf(current);
    if (priority == reported) return 1;

    const auto left = book.schedulingOfPriority.find(priority);
    const bool restoring = left != book.schedulingOfPriority.end();
    if (!restoring && priority == THREAD_PRIORITY_TIME_CRITICAL && book.realTimeRequested) {
      // Without any real time the thread keeps the best it may have, the
      // lowest niceness its class already gave it.
      if (TakeHighestFifo(current) == 0) return 1;
    } else {
      ThreadScheduling target = current;
      if (restoring) {
        target = left->second;
      } else if (priority == THREAD_PRIORITY_IDLE) {
        target.policy = SCHED_IDLE;
        target.rtPriority = 0;
      } else if (current.policy != SCHED_OTHER && current.policy != SCHED_BATCH) {
        target.policy = SCHED_OTHER;
        target.rtPriority = 0;
      }
      if (!host::SamePolicy(target, current) && SetPolicy(target.policy, target.rtPriority) != 0) {
        return FailWith(ERROR_ACCESS_DENIED);
      }
    }
    if (restoring) book.schedulingOfPriority.erase(left);
    book.schedulingOfPriority[reported] = current;
    book.threadSet = ThreadRecord{priority, ReadScheduling()};
    return 1;
  }

  DWORD GetCurrentProcessorNumber() override { return host::CurrentProcessorNumber(); }
  DWORD_PTR SetThreadAffinityMask(HANDLE thread, DWORD_PTR mask) override {
    if (thread != kCurrentThread) return FailWith(ERROR_INVALID_HANDLE);
    return host::SetCallingThreadAffinityMask(mask);
  }
  BOOL GetProcessAffinityMask(HANDLE process, DWORD_PTR* processMask, DWORD_PTR* systemMask) override {
    if (process != kCurrentProcess || processMask == nullptr || systemMask == nullptr)
      return FailWith(ERROR_INVALID_PARAMETER);
    return host::ProcessAffinityMask(processMask, systemMask);
  }
  void GetCurrentProcessorNumberEx(PROCESSOR_NUMBER* processor) override { host::CurrentProcessorNumberEx(processor); }
  BOOL SetThreadGroupAffinity(HANDLE thread, const GROUP_AFFINITY* affinity, GROUP_AFFINITY* previous) override {
    if (thread != kCurrentThread) return FailWith(ERROR_INVALID_HANDLE);
    if (affinity == nullptr) return FailWith(ERROR_INVALID_PARAMETER);
    return host::SetCallingThreadGroupAffinity(*affinity, previous);
  }
  BOOL GetThreadGroupAffinity(HANDLE thread, GROUP_AFFINITY* affinity) override {
    if (thread != kCurrentThread) return FailWith(ERROR_INVALID_HANDLE);
    if (affinity == nullptr) return FailWith(ERROR_INVALID_PARAMETER);
    return host::CallingThreadGroupAffinity(affinity);
  }
  DWORD GetActiveProcessorCount(WORD group) override { return host::ActiveProcessorCount(group); }
  WORD GetActiveProcessorGroupCount() override { return host::ActiveProcessorGroupCount(); }
  BOOL GetProcessDefaultCpuSetMasks(HANDLE process, GROUP_AFFINITY* masks, WORD count, WORD* required) override {
    if (process != kCurrentProcess || required == nullptr) return FailWith(ERROR_INVALID_PARAMETER);
    return host::ProcessDefaultCpuSetMasks(masks, count, required);
  }

  BOOL GetThreadTimes(HANDLE thread, FILETIME* creationTime, FILETIME* exitTime, FILETIME* kernelTime,
                      FILETIME* userTime) override {
    if (thread != kCurrentThread) return FailWith(ERROR_INVALID_HANDLE);
    if (creationTime == nullptr || exitTime == nullptr || kernelTime == nullptr || userTime == nullptr)
      return FailWith(ERROR_INVALID_PARAMETER);
    if (!host::CallingThreadTimes(*creationTime, *exitTime, *kernelTime, *userTime))
      return FailWith(ERROR_INVALID_PARAMETER);
    return 1;
  }

  void Sleep(DWORD milliseconds) override {
    const std::int64_t start = MonotonicNanoseconds();
    if (milliseconds == 0) {
      sched_yield();
      return;
    }
    // Blocks until shortly before the deadline and waits out the rest on the
    // clock, so that it returns at the deadline and not whenever the thread
    // is woken; in real time the margin is as long as its wake-ups need.
    const std::int64_t deadline = start + std::int64_t{milliseconds} * 1'000'000;
    const bool realTime = IsRealTimePolicy(sched_getscheduler(0));
    host::WakeLateness& lateness = realTime ? realTimeLateness : timeSharedLateness;
    const std::int64_t wake = deadline - lateness.SpinMarginNanoseconds();
    if (wake > start) {
      if (!realTime) KeepTimerSlackLeast();
      const timespec until{static_cast<time_t>(wake / kNanosecondsPerSecond),
                           static_cast<long>(wake % kNanosecondsPerSecond)};
      while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &until, nullptr) == EINTR) {
      }
      lateness.Observe(MonotonicNanoseconds() - wake);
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

  DWORD GetLastError() override { return host::LastError(); }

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
      if (setpriority(PRIO_PROCESS, 0, current) != 0)
        host::ThisMachineFailures().Add("SetPriorityClass", "putting the niceness back to " + std::to_string(current) +
                                                  " failed: " + std::strerror(errno));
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
