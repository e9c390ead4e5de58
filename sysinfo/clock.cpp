// The processor clock, counted in time-stamp cycles.
#include <cmath>

#include "platform/kernel.h"
#include "platform/processor.h"
#include "sysinfo/brisel_sys_info.h"

namespace sysinfo {
namespace {

using namespace platform;

// 1/50,000: cycles counted over a span taken to be exactly 50 ms, in MHz.
constexpr Extended kCyclesPer50msToMHz = 0.00002L;

// Rounds to the nearest integer, halves to even (the default rounding mode).
std::int64_t RoundHalfEven(Extended value) { return std::llrint(value); }

// Holds the process's priority class and the calling thread's priority for
// the measurement and puts both back on every way out: the thread's first,
// then the class, as they were set in the opposite order.
class RealTimeSpan {
 public:
  RealTimeSpan()
      : process_(GetCurrentProcess()),
        thread_(GetCurrentThread()),
        priorityClass_(GetPriorityClass(process_)),
        threadPriority_(GetThreadPriority(thread_)) {
    SetPriorityClass(process_, REALTIME_PRIORITY_CLASS);
    SetThreadPriority(thread_, THREAD_PRIORITY_TIME_CRITICAL);
  }
  ~RealTimeSpan() {
    SetThreadPriority(thread_, threadPriority_);
    SetPriorityClass(process_, priorityClass_);
  }
  RealTimeSpan(const RealTimeSpan&) = delete;
  RealTimeSpan& operator=(const RealTimeSpan&) = delete;

 private:
  HANDLE process_;
  HANDLE thread_;
  DWORD priorityClass_;
  int threadPriority_;
};

}  // namespace

Extended TBriselSysInfo::MeasureClockMHz() const {
  std::uint64_t t0 = 0;
  std::uint64_t t1 = 0;
  {
    RealTimeSpan realTime;
    Sleep(10);
    // The counter is read directly, without asking the processor first
    // whether it has one: nothing but the sleep lies between the readings.
    t0 = RDTSC();
    Sleep(50);
    t1 = RDTSC();
  }
  // The cycle count is a signed 32-bit number: rates above about 42.9 GHz
  // wrap, as they do on the platform.
  const auto cycles = static_cast<std::int32_t>(static_cast<std::uint32_t>(t1 - t0));
  return static_cast<Extended>(cycles) * kCyclesPer50msToMHz;
}

std::uint64_t TBriselSysInfo::ReadTimeStamp() {
  if ((CPUID(1).edx & CPUID_FEATURE_TSC) == 0) return 0;
  return RDTSC();
}

void TBriselSysInfo::StartCycleSpan() {
  CycleSpan_.Start = ReadTimeStamp();
  CycleSpan_.Stop = 0;
  CycleSpan_.Difference = 0;
}

void TBriselSysInfo::StopCycleSpan() {
  CycleSpan_.Stop = ReadTimeStamp();
  const auto stop = static_cast<Extended>(static_cast<std::int64_t>(CycleSpan_.Stop));
  const auto start = static_cast<Extended>(static_cast<std::int64_t>(CycleSpan_.Start));
  CycleSpan_.Difference = RoundHalfEven(stop - start);
}

Extended TBriselSysInfo::MeasureTickRate(Word seconds) {
  LARGE_INTEGER frequency{};
  if (QueryPerformanceFrequency(&frequency) == 0) return 0;
  if (seconds == 0) return 0;  // no span, no rate
  LARGE_INTEGER now{};
  QueryPerformanceCounter(&now);
  const std::int64_t target = RoundHalfEven(static_cast<Extended>(seconds) * static_cast<Extended>(frequency.QuadPart) +
                                            static_cast<Extended>(now.QuadPart));
  StartCycleSpan();
  LARGE_INTEGER counter{};
  do {
    QueryPerformanceCounter(&counter);
  } while (static_cast<Extended>(target) > static_cast<Extended>(counter.QuadPart));
  StopCycleSpan();
  // The span ends at the first reading at or past the target, which on a
  // busy machine comes as much as a time slice late (4 ms here, a rate 0.4%
  // high and an uptime of half an hour 7 s short): the stamps are counted
  // over the span the high-resolution counter covered, not the one asked for.
  const Extended covered = static_cast<Extended>(counter.QuadPart - now.QuadPart) /
                           static_cast<Extended>(frequency.QuadPart);
  return static_cast<Extended>(RoundHalfEven(static_cast<Extended>(CycleSpan_.Difference) / covered));
}

}  // namespace sysinfo
