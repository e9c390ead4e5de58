// How exact and how fast a read of cpuSpeed is on this machine.
//
// The reference is the time-stamp rate counted over one second against the
// monotonic clock. Each of 40 reads is compared with it; the figures printed
// are the median and worst relative error and the median wall time of a read,
// then how far Sleep(50) overshoots, time-shared as a caller's thread runs
// and in real time as a reading's sleeps run where the system allows it.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <thread>
#include <vector>

#include "platform/kernel.h"
#include "platform/processor.h"
#include "sysinfo/brisel_sys_info.h"
#include "tests/bench/median.h"

namespace {

using Clock = std::chrono::steady_clock;
using velmar::bench::Median;

// Time-stamp ticks per second, counted over `span` of the monotonic clock.
double ReferenceStampRate(std::chrono::milliseconds span) {
  const auto start = Clock::now();
  const std::uint64_t stampStart = platform::RDTSC();
  std::this_thread::sleep_for(span);
  const std::uint64_t stampEnd = platform::RDTSC();
  const auto end = Clock::now();
  const double seconds = std::chrono::duration<double>(end - start).count();
  return static_cast<double>(stampEnd - stampStart) / seconds;
}

// How far past its deadline each of 20 calls of Sleep(50) returns, in
// microseconds: the span the measurement divides by is taken to be exactly
// 50 ms.
std::vector<double> SleepOvershootsMicroseconds() {
  std::vector<double> overshoots;
  for (int i = 0; i < 20; ++i) {
    const auto start = Clock::now();
    platform::Sleep(50);
    overshoots.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count() - 50'000);
  }
  return overshoots;
}

// The same with the priorities a reading takes, put back afterwards.
std::vector<double> RealTimeSleepOvershootsMicroseconds() {
  using namespace platform;
  const DWORD priorityClass = GetPriorityClass(GetCurrentProcess());
  const int threadPriority = GetThreadPriority(GetCurrentThread());
  SetPriorityClass(GetCurrentProcess(), REALTIME_PRIORITY_CLASS);
  SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_TIME_CRITICAL);
  std::vector<double> overshoots = SleepOvershootsMicroseconds();
  SetThreadPriority(GetCurrentThread(), threadPriority);
  SetPriorityClass(GetCurrentProcess(), priorityClass);
  return overshoots;
}

void PrintOvershoots(const char* what, const std::vector<double>& overshoots) {
  const double median = Median(overshoots);
  const double worst = *std::max_element(overshoots.begin(), overshoots.end());
  std::printf("%s: median %.2f us = %.5f %%, worst %.2f us = %.5f %% of 50 ms\n", what, median, median / 500, worst,
              worst / 500);
}

}  // namespace

int main() {
  constexpr int kReads = 40;
  sysinfo::TBriselSysInfo component(nullptr);
  const double reference = ReferenceStampRate(std::chrono::seconds(1));

  std::vector<double> errors, wallTimes;
  for (int i = 0; i < kReads; ++i) {
    const auto start = Clock::now();
    const double megahertz = static_cast<double>(component.cpuSpeed());
    const auto end = Clock::now();
    errors.push_back(std::fabs(megahertz * 1e6 - reference) / reference);
    wallTimes.push_back(std::chrono::duration<double, std::milli>(end - start).count());
  }

  std::printf("reference time-stamp rate: %.3f MHz (1 s against the monotonic clock)\n", reference / 1e6);
  std::printf("reads of cpuSpeed:         %d\n", kReads);
  std::printf("median relative error:     %.5f %%\n", Median(errors) * 100);
  std::printf("worst relative error:      %.5f %%\n", *std::max_element(errors.begin(), errors.end()) * 100);
  std::printf("median wall time of a read: %.3f ms\n", Median(wallTimes));
  PrintOvershoots("overshoot of Sleep(50), time-shared", SleepOvershootsMicroseconds());
  PrintOvershoots("overshoot of Sleep(50), in real time", RealTimeSleepOvershootsMicroseconds());
  return 0;
}
