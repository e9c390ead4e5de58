// What one call for the processors' power information costs, as the
// monitor makes it each time its tooltip shows: the median wall time of
// CallNtPowerInformation on this machine, and on the recorded 32-processor
// desktop with its cpufreq files (a tree on this machine's disk, so the
// reads are of ordinary files rather than of sysfs).
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/host/power/processor_power.h"
#include "platform/kernel.h"
#include "platform/power.h"
#include "tests/bench/median.h"

namespace {

using namespace platform;
using Clock = std::chrono::steady_clock;

// Median microseconds of `runs` calls into a buffer of `room` records, and
// the status of the last.
double MedianCall(PowerServices& power, ULONG room, int runs, NTSTATUS& status) {
  std::vector<PROCESSOR_POWER_INFORMATION> records(room);
  std::vector<double> times;
  for (int i = 0; i < runs; ++i) {
    const auto start = Clock::now();
    status = power.CallNtPowerInformation(ProcessorInformation, nullptr, 0, records.data(),
                                          room * static_cast<ULONG>(sizeof(PROCESSOR_POWER_INFORMATION)));
    times.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
  }
  return velmar::bench::Median(times);
}

}  // namespace

int main() {
  constexpr int kRuns = 200;
  NTSTATUS status = STATUS_UNSUCCESSFUL;
  const ULONG active = GetActiveProcessorCount(ALL_PROCESSOR_GROUPS);
  const double here = MedianCall(Power(), active, kRuns, status);
  std::printf("this machine, %u processors: %.1f us a call (status 0x%08X)\n", active, here,
              static_cast<unsigned>(status));
  host::ProcessorPowerReader desktop{host::SourceRoot(std::string(VELMAR_FIXTURES) + "/machines/desktop-amd")};
  const double recorded = MedianCall(desktop, 32, kRuns, status);
  std::printf("recorded desktop-amd, 32 processors with cpufreq: %.1f us a call (status 0x%08X)\n", recorded,
              static_cast<unsigned>(status));
  return 0;
}
