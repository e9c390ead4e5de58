// What the monitor's periodic check costs the processor on this machine.
//
// It does what a tick of the monitor does, without the window: every 500 ms
// two reads of cpuSpeed, or with "core" two core-clock readings of one
// processor, chosen at start as the monitor chooses it. The figure printed is the process's processor time
// (user and system, from getrusage) over the wall time of the run, in percent
// of one core. The snapshot taken when the component is constructed is not
// counted.
//
// usage: monitor_idle_cost_bench [SECONDS [core]]   (default 30)
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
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
  const bool coreClock = argc > 2 && std::strcmp(argv[2], "core") == 0;
  if (seconds <= 0 || (argc > 2 && !coreClock)) {
    std::fprintf(stderr, "usage: %s [SECONDS [core]]\n", argv[0]);
    return 2;
  }
  constexpr auto kTick = std::chrono::milliseconds(500);
  sysinfo::TBriselSysInfo component(nullptr);
  const std::optional<platform::DWORD> measured = component.ProcessorForReadings();
  int notSettled = 0;
  const auto read = [&] {
    if (!coreClock) return static_cast<double>(component.cpuSpeed());
    const sysinfo::TCoreClockReading reading =
        measured ? component.ReadCoreClockOf(*measured) : component.ReadCoreClock();
    if (reading.State != sysinfo::TCoreClockState::Settled) ++notSettled;
    return static_cast<double>(reading.MHz);
  };

  const double processorStart = ProcessorSeconds();
  const auto start = Clock::now();
  const auto end = start + std::chrono::seconds(seconds);
  int ticks = 0;
  double sum = 0;
  for (auto next = start + kTick; next <= end; next += kTick) {
    std::this_thread::sleep_until(next);
    sum += read();  // shown
    sum += read();  // compared with the threshold
    ++ticks;
  }
  const double wall = std::chrono::duration<double>(Clock::now() - start).count();
  const double processor = ProcessorSeconds() - processorStart;

  std::printf("reading:                   %s\n", coreClock ? "core clock of one processor" : "counter rate (cpuSpeed)");
  std::printf("ticks of two reads each:   %d over %.1f s\n", ticks, wall);
  if (coreClock) std::printf("readings not settled:      %d\n", notSettled);
  std::printf("mean reading:              %.1f MHz\n", ticks > 0 ? sum / (2 * ticks) : 0.0);
  std::printf("processor time:            %.3f s\n", processor);
  std::printf("cost of the monitor:       %.3f %% of a core\n", processor / wall * 100);
  std::printf("processor time per read:   %.1f us\n", ticks > 0 ? processor / (2 * ticks) * 1e6 : 0.0);
  return 0;
}
