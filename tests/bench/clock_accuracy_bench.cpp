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

// Cycles one CPUID takes after the thread has slept, as it does inside the
// measured span (ReadTimeStamp asks for the counter before reading it).
double CpuidCyclesAfterSleep() {
  std::vector<double> cycles;
  for (int i = 0; i < 20; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    const std::uint64_t before = platform::RDTSC();
    platform::CPUID(1);
    const std::uint64_t after = platform::RDTSC();
    cycles.push_back(static_cast<double>(after - before));
  }
  std::sort(cycles.begin(), cycles.end());
  return cycles[cycles.size() / 2];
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
  const double cpuid = CpuidCyclesAfterSleep();
  std::printf("one CPUID inside the span: %.0f cycles = %.2f us = %.5f %% of 50 ms\n", cpuid,
              cpuid / reference * 1e6, cpuid / (reference * 0.05) * 100);
  return 0;
}
