// The clock's platform services on this machine: sleeping, priorities and
// the time-stamp counter.
#include <gtest/gtest.h>
#include <pthread.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <ostream>
#include <cstring>
#include <fstream>
#include <functional>
#include <string>
#include <thread>

#include "platform/host/kernel/priority_model.h"
#include "platform/kernel.h"
#include "platform/processor.h"
#include "sysinfo/brisel_sys_info.h"

namespace {

using namespace platform;

struct Scheduling {
  int nice;
  int policy;
  int rtPriority;
  friend bool operator==(const Scheduling&, const Scheduling&) = default;
};

Scheduling CurrentScheduling() {
  Scheduling s{};
  s.nice = getpriority(PRIO_PROCESS, 0);
  sched_param param{};
  pthread_getschedparam(pthread_self(), &s.policy, &param);
  s.rtPriority = param.sched_priority;
  return s;
}

// Runs `body` on a thread of its own: niceness and policy belong to a thread
// on Linux, so nothing the body changes reaches the other tests.
void OnOwnThread(const std::function<void()>& body) { std::thread(body).join(); }

// The exit status a child process gives for "the state to test could not be
// set up here".
constexpr int kCannotSetUp = 77;

// Runs `body` in a child process and returns its exit status (-1 if it did
// not exit).
int ExitStatusInChildProcess(const std::function<int()>& body) {
  const pid_t child = fork();
  if (child < 0) return -1;
  if (child == 0) _exit(body());
  int status = 0;
  if (waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

// Runs `body` in a child process and expects it to exit with status 0.
void InChildProcess(const std::function<int()>& body) { EXPECT_EQ(ExitStatusInChildProcess(body), 0); }

// Whether the calling thread holds CAP_SYS_NICE, the right to any real-time
// priority, in its effective set.
bool HoldsSysNice() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("CapEff:", 0) == 0) return (std::stoull(line.substr(7), nullptr, 16) >> 23 & 1) != 0;
  }
  return true;  // unknown: taken as held, so that the caller does not rely on its absence
}

std::int64_t MonotonicNanoseconds() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return std::int64_t{ts.tv_sec} * 1'000'000'000 + ts.tv_nsec;
}

TEST(HostSleep, ReturnsTheRequestedSpanAfterItWasCalled) {
  for (const DWORD milliseconds : {1u, 10u, 50u}) {
    const std::int64_t start = MonotonicNanoseconds();
    Sleep(milliseconds);
    const std::int64_t elapsed = MonotonicNanoseconds() - start;
    EXPECT_GE(elapsed, std::int64_t{milliseconds} * 1'000'000) << milliseconds << " ms";
    // Generous: a loaded machine may hold the thread past the deadline; a
    // sleep of twice the span or more is still caught.
    EXPECT_LT(elapsed, std::int64_t{milliseconds} * 1'000'000 + 100'000'000) << milliseconds << " ms";
  }
}

TEST(HostCounter, IsTheMonotonicClockInNanoseconds) {
  LARGE_INTEGER frequency{};
  ASSERT_NE(QueryPerformanceFrequency(&frequency), 0);
  EXPECT_EQ(frequency.QuadPart, 1'000'000'000);
  LARGE_INTEGER a{}, b{};
  QueryPerformanceCounter(&a);
  const std::int64_t clock = MonotonicNanoseconds();
  QueryPerformanceCounter(&b);
  EXPECT_LE(a.QuadPart, clock);
  EXPECT_GE(b.QuadPart, clock);
}

TEST(HostProcessor, ReportsAndReadsTheTimeStampCounter) {
  if ((CPUID(1).edx & CPUID_FEATURE_TSC) == 0) GTEST_SKIP() << "this processor has no time-stamp counter";
  const std::uint64_t first = sysinfo::TBriselSysInfo::ReadTimeStamp();
  const std::uint64_t second = sysinfo::TBriselSysInfo::ReadTimeStamp();
  EXPECT_GT(first, 0u);
  EXPECT_GT(second, first);
}

// One component for all priority checks: constructing it takes the snapshot.
class HostPriority : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { component = new sysinfo::TBriselSysInfo(nullptr); }
  static void TearDownTestSuite() { delete component; }
  static sysinfo::TBriselSysInfo* component;
};
sysinfo::TBriselSysInfo* HostPriority::component = nullptr;

TEST_F(HostPriority, AMeasurementLeavesSchedulingExactlyAsItFoundIt) {
  struct Start {
    int nice;
    int policy;
    int threadPriority;  // also set through the platform call, unless normal
  };
  const Start starts[] = {
      {0, SCHED_OTHER, THREAD_PRIORITY_NORMAL},      {3, SCHED_OTHER, THREAD_PRIORITY_NORMAL},
      {7, SCHED_BATCH, THREAD_PRIORITY_NORMAL},      {12, SCHED_IDLE, THREAD_PRIORITY_NORMAL},
      {5, SCHED_BATCH, THREAD_PRIORITY_ABOVE_NORMAL}, {2, SCHED_OTHER, THREAD_PRIORITY_LOWEST},
  };
  for (const Start& start : starts) {
    OnOwnThread([&] {
      ASSERT_EQ(setpriority(PRIO_PROCESS, 0, start.nice), 0);
      sched_param param{};
      ASSERT_EQ(pthread_setschedparam(pthread_self(), start.policy, &param), 0);
      if (start.threadPriority != THREAD_PRIORITY_NORMAL) {
        ASSERT_NE(SetThreadPriority(GetCurrentThread(), start.threadPriority), 0);
      }
      const Scheduling before = CurrentScheduling();
      const DWORD classBefore = GetPriorityClass(GetCurrentProcess());
      const int threadBefore = GetThreadPriority(GetCurrentThread());

      const sysinfo::Extended reading = component->cpuSpeed();

      EXPECT_GT(reading, 0) << "nice " << start.nice;
      EXPECT_EQ(CurrentScheduling(), before) << "nice " << start.nice << ", policy " << start.policy;
      EXPECT_EQ(GetPriorityClass(GetCurrentProcess()), classBefore);
      EXPECT_EQ(GetThreadPriority(GetCurrentThread()), threadBefore);
    });
  }
}

TEST_F(HostPriority, RealTimeWithATimeCriticalThreadIsFifoWherePermitted) {
  OnOwnThread([] {
    const Scheduling before = CurrentScheduling();
    ASSERT_NE(SetPriorityClass(GetCurrentProcess(), REALTIME_PRIORITY_CLASS), 0);
    ASSERT_NE(SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_TIME_CRITICAL), 0);
    const Scheduling during = CurrentScheduling();
    if (during.policy == SCHED_FIFO) {
      // The maximum, or without the right to it the whole allowance.
      const int max = sched_get_priority_max(SCHED_FIFO);
      rlimit allowance{};
      ASSERT_EQ(getrlimit(RLIMIT_RTPRIO, &allowance), 0);
      if (during.rtPriority != max) {
        EXPECT_EQ(during.rtPriority, host::HighestFifoPriorityAllowed(false, allowance.rlim_cur, max));
      }
      EXPECT_EQ(GetThreadPriority(GetCurrentThread()), THREAD_PRIORITY_TIME_CRITICAL);
    } else {
      // Not permitted here: the thread keeps its policy, at most gains
      // niceness, and reads back what it has, not what it asked for.
      EXPECT_EQ(during.policy, before.policy);
      EXPECT_LE(during.nice, before.nice);
      EXPECT_NE(GetThreadPriority(GetCurrentThread()), THREAD_PRIORITY_TIME_CRITICAL);
    }
    if (during.nice == -20) {
      EXPECT_EQ(GetPriorityClass(GetCurrentProcess()), REALTIME_PRIORITY_CLASS);
    } else {
      EXPECT_NE(GetPriorityClass(GetCurrentProcess()), REALTIME_PRIORITY_CLASS);
    }
    ASSERT_NE(SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_NORMAL), 0);
    ASSERT_NE(SetPriorityClass(GetCurrentProcess(), NORMAL_PRIORITY_CLASS), 0);
    EXPECT_EQ(CurrentScheduling(), before);
  });
}

// A thread without the right to any real-time priority, in a child process:
// an ordinary user with `allowance` as its RLIMIT_RTPRIO. kCannotSetUp where
// this machine cannot give that state.
int BecomeOrdinaryUserWithAllowance(rlim_t allowance) {
  if (geteuid() == 0) {
    // Real time at all: a control group without real-time runtime refuses
    // it even to root, and then no allowance could be seen at work.
    sched_param param{};
    param.sched_priority = 1;
    if (pthread_setschedparam(pthread_self(), SCHED_FIFO, &param) != 0) return kCannotSetUp;
    param.sched_priority = 0;
    if (pthread_setschedparam(pthread_self(), SCHED_OTHER, &param) != 0) return kCannotSetUp;
  }
  const rlimit limit{allowance, allowance};
  if (setrlimit(RLIMIT_RTPRIO, &limit) != 0) return kCannotSetUp;
  if (geteuid() == 0 && setuid(65534) != 0) return kCannotSetUp;
  if (HoldsSysNice()) return kCannotSetUp;
  return 0;
}

// The highest real-time priority the calling thread's reading of cpuSpeed
// ran at, watched from a second thread; 0 if it never ran in real time.
int HighestFifoPriorityOfAReading(sysinfo::TBriselSysInfo& component) {
  const pid_t reader = gettid();
  std::atomic<bool> done{false};
  std::atomic<int> highest{0};
  std::thread watcher([&] {
    while (!done) {
      sched_param param{};
      if (sched_getscheduler(reader) == SCHED_FIFO && sched_getparam(reader, &param) == 0 &&
          param.sched_priority > highest) {
        highest = param.sched_priority;
      }
      std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
  });
  component.cpuSpeed();
  done = true;
  watcher.join();
  return highest;
}

TEST_F(HostPriority, WithTheRightToAnyAReadingRunsAtTheMaximum) {
  if (!HoldsSysNice()) GTEST_SKIP() << "this process may not have every real-time priority";
  OnOwnThread([] {
    const Scheduling before = CurrentScheduling();
    EXPECT_EQ(HighestFifoPriorityOfAReading(*component), sched_get_priority_max(SCHED_FIFO));
    EXPECT_EQ(CurrentScheduling(), before);
  });
}

struct AllowanceCase {
  const char* name;
  rlim_t allowance;
  int expectedFifo;  // 0: no real time; -1: the maximum
};

void PrintTo(const AllowanceCase& c, std::ostream* out) { *out << c.name; }

class HostRealTimeAllowance : public HostPriority, public ::testing::WithParamInterface<AllowanceCase> {};

TEST_P(HostRealTimeAllowance, WithoutTheRightToAnyTheAllowanceIsTakenInFull) {
  const AllowanceCase& c = GetParam();
  const int expectedFifo = c.expectedFifo < 0 ? sched_get_priority_max(SCHED_FIFO) : c.expectedFifo;
  const int status = ExitStatusInChildProcess([&] {
    if (const int setUp = BecomeOrdinaryUserWithAllowance(c.allowance); setUp != 0) return setUp;
    const Scheduling before = CurrentScheduling();
    if (SetPriorityClass(GetCurrentProcess(), REALTIME_PRIORITY_CLASS) == 0) return 10;
    if (SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_TIME_CRITICAL) == 0) return 11;
    const Scheduling during = CurrentScheduling();
    if (expectedFifo == 0 ? !(during == before) : during.policy != SCHED_FIFO || during.rtPriority != expectedFifo) {
      std::fprintf(stderr, "policy %d at %d\n", during.policy, during.rtPriority);
      return 12;
    }
    // What was granted reads back as what was asked for, and setting what
    // was read before puts back exactly what there was.
    const int expectedRead = expectedFifo == 0 ? THREAD_PRIORITY_NORMAL : THREAD_PRIORITY_TIME_CRITICAL;
    if (GetThreadPriority(GetCurrentThread()) != expectedRead) return 13;
    if (SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_NORMAL) == 0) return 14;
    if (SetPriorityClass(GetCurrentProcess(), NORMAL_PRIORITY_CLASS) == 0) return 15;
    if (!(CurrentScheduling() == before)) return 16;
    if (GetThreadPriority(GetCurrentThread()) != THREAD_PRIORITY_NORMAL) return 17;
    // A reading of the clock runs at that priority and leaves none behind.
    const int seen = HighestFifoPriorityOfAReading(*component);
    if (seen != expectedFifo) {
      std::fprintf(stderr, "the reading ran at FIFO %d\n", seen);
      return 18;
    }
    if (!(CurrentScheduling() == before)) return 19;
    return 0;
  });
  // Raising the hard limit takes CAP_SYS_RESOURCE, which even root may lack.
  if (status == kCannotSetUp) GTEST_SKIP() << "cannot become an ordinary user with this real-time allowance here";
  EXPECT_EQ(status, 0);
}

INSTANTIATE_TEST_SUITE_P(Allowances, HostRealTimeAllowance,
                         ::testing::Values(AllowanceCase{"None", 0, 0}, AllowanceCase{"One", 1, 1},
                                           AllowanceCase{"Fifty", 50, 50},
                                           AllowanceCase{"Unlimited", RLIM_INFINITY, -1}),
                         [](const ::testing::TestParamInfo<AllowanceCase>& p) { return p.param.name; });

TEST(HostPriorityRefusal, ARefusedRequestFailsAndChangesNothing) {
  InChildProcess([] {
    // Without the right to raise priorities (an ordinary user, no nice allowance).
    const rlimit noAllowance{0, 0};
    if (setrlimit(RLIMIT_NICE, &noAllowance) != 0) return 10;
    if (geteuid() == 0 && setuid(65534) != 0) return 11;
    if (setpriority(PRIO_PROCESS, 0, 2) != 0) return 12;
    const Scheduling before = CurrentScheduling();
    if (SetPriorityClass(GetCurrentProcess(), HIGH_PRIORITY_CLASS) != 0) return 13;
    if (GetLastError() != ERROR_ACCESS_DENIED) return 14;
    if (!(CurrentScheduling() == before)) return 15;
    if (GetPriorityClass(GetCurrentProcess()) != NORMAL_PRIORITY_CLASS) return 16;
    // Real time is granted as the best the process may have, which here is
    // what it has, and reads back as such.
    if (SetPriorityClass(GetCurrentProcess(), REALTIME_PRIORITY_CLASS) == 0) return 17;
    if (SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_TIME_CRITICAL) == 0) return 18;
    if (!(CurrentScheduling() == before)) return 19;
    if (GetPriorityClass(GetCurrentProcess()) != NORMAL_PRIORITY_CLASS) return 23;
    if (GetThreadPriority(GetCurrentThread()) != THREAD_PRIORITY_NORMAL) return 24;
    if (SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_NORMAL) == 0) return 20;
    if (SetPriorityClass(GetCurrentProcess(), NORMAL_PRIORITY_CLASS) == 0) return 21;
    if (!(CurrentScheduling() == before)) return 22;
    return 0;
  });
}

}  // namespace
