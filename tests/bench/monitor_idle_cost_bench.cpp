// What the monitor's periodic check costs the processor on this machine.
//
// It does what a tick of the monitor does, without the window: every 500 ms
// two reads of cpuSpeed. The figure printed is the process's processor time
// (user and system, from getrusage) over the wall time of the run, in percent
// of one core. The snapshot taken when the component is constructed is not
// counted.
//
// usage: monitor_idle_cost_bench [SECONDS]   (default 30)
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "sysinfo/brisel_sys_info.h"

namespace {

using Clock = std::chrono::steady_clock;

double ProcessorSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  const auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; };
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

}  // namespace

int main(int argc, char** argv) {
  const int seconds = argc > 1 ? std::atoi(argv[1]) : 30;
  if (seconds <= 0) {
    std::fprintf(stderr, "usage: %s [SECONDS]\n", argv[0]);
    return 2;
  }
  constexpr auto kTick = std::chrono::milliseconds(500);
  sysinfo::TBriselSysInfo component(nullptr);

  const double processorStart = ProcessorSeconds();
  const auto start = Clock::now();
  const auto end = start + std::chrono::seconds(seconds);
  int ticks = 0;
  double sum = 0;
  for (auto next = start + kTick; next <= end; next += kTick) {
    std::this_thread::sleep_until(next);
    sum += static_cast<double>(component.cpuSpeed());  // shown
    sum += static_cast<double>(component.cpuSpeed());  // compared with the threshold
    ++ticks;
  }
  const double wall = std::chrono::duration<double>(Clock::now() - start).count();
  const double processor = ProcessorSeconds() - processorStart;

  std::printf("ticks of two reads each:   %d over %.1f s\n", ticks, wall);
  std::printf("mean reading:              %.1f MHz\n", ticks > 0 ? sum / (2 * ticks) : 0.0);
  std::printf("processor time:            %.3f s\n", processor);
  std::printf("cost of the monitor:       %.3f %% of a core\n", processor / wall * 100);
  std::printf("processor time per read:   %.1f us\n", ticks > 0 ? processor / (2 * ticks) * 1e6 : 0.0);
  return 0;
}
