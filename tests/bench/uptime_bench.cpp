// What the uptime costs and how close it comes on this machine.
//
// Constructs the component five times (each construction calibrates the
// time-stamp rate for one second) and prints the wall time of each, then
// compares ComputeUptime with the kernel's own uptime from /proc/uptime and
// the calibrated rate with one counted against the monotonic clock.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <vector>

#include "platform/processor.h"
#include "sysinfo/brisel_sys_info.h"

namespace {

using Clock = std::chrono::steady_clock;

double KernelUptime() {
  std::ifstream file("/proc/uptime");
  double seconds = -1;
  file >> seconds;
  return seconds;
}

}  // namespace

int main() {
  std::vector<double> constructions;
  for (int i = 0; i < 5; ++i) {
    const auto start = Clock::now();
    const sysinfo::TBriselSysInfo component(nullptr);
    constructions.push_back(std::chrono::duration<double>(Clock::now() - start).count());
  }
  std::sort(constructions.begin(), constructions.end());
  std::printf("construction: median %.4f s, fastest %.4f s, slowest %.4f s (5 runs)\n", constructions[2],
              constructions.front(), constructions.back());

  sysinfo::TBriselSysInfo component(nullptr);
  const double kernelBefore = KernelUptime();
  double lastStart = 0;
  const double uptime = component.ComputeUptime(lastStart);
  std::printf("uptime: counter %.3f s, kernel %.3f s, difference %+.3f s\n", uptime, kernelBefore,
              uptime - kernelBefore);

  const auto start = Clock::now();
  const std::uint64_t stampStart = platform::RDTSC();
  const sysinfo::Extended rate = component.MeasureTickRate(1);
  const std::uint64_t stampEnd = platform::RDTSC();
  const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  const double reference = static_cast<double>(stampEnd - stampStart) / seconds;
  std::printf("tick rate: calibrated %.0f /s, against the monotonic clock %.0f /s, relative difference %+.2e\n",
              static_cast<double>(rate), reference, (static_cast<double>(rate) - reference) / reference);
  return 0;
}
