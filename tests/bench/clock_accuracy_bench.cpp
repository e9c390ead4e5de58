// How exact and how fast a read of cpuSpeed is on this machine.
//
// The reference is the time-stamp rate counted over one second against the
// monotonic clock. Each of 40 reads is compared with it; the figures printed
// are the median and worst relative error and the median wall time of a read.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <thread>
#include <vector>

#include "platform/kernel.h"
#include "platform/processor.h"
#include "sysinfo/brisel_sys_info.h"

namespace {

using Clock = std::chrono::steady_clock;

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

// How far past its deadline Sleep(50) returns, in microseconds: the span the
// measurement divides by is taken to be exactly 50 ms.
double SleepOvershootMicroseconds() {
  std::vector<double> overshoots;
  for (int i = 0; i < 20; ++i) {
    const auto start = Clock::now();
    platform::Sleep(50);
    overshoots.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count() - 50'000);
  }
  std::sort(overshoots.begin(), overshoots.end());
  return overshoots[overshoots.size() / 2];
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const std::size_t n = values.size();
  return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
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
  const double overshoot = SleepOvershootMicroseconds();
  std::printf("median overshoot of Sleep(50): %.2f us = %.5f %% of 50 ms\n", overshoot, overshoot / 500);
  return 0;
}
