// What the snapshot costs on this machine, apart from its one-second
// calibration of the time-stamp rate.
//
// Constructs the component 20 times on the host machine. The kernel is
// wrapped so that the calibration's span (from its frequency query to its
// last counter read) is timed on the way; the construction's wall time less
// that span is the cost of everything else the snapshot reads. For scale,
// the same run times `neofetch --stdout` 20 times where it is installed.
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "platform/host/host_services.h"
#include "platform/machine.h"
#include "sysinfo/brisel_sys_info.h"

namespace {

using Clock = std::chrono::steady_clock;
using platform::BOOL;
using platform::DWORD;
using platform::HANDLE;
using platform::LARGE_INTEGER;

// The host kernel, noting when the calibration asks for the counter's
// frequency and when it last reads the counter.
class TimedKernel final : public platform::KernelServices {
 public:
  Clock::time_point frequencyAsked{};
  Clock::time_point lastCounterRead{};

  HANDLE GetCurrentProcess() override { return host_.GetCurrentProcess(); }
  HANDLE GetCurrentThread() override { return host_.GetCurrentThread(); }
  DWORD GetPriorityClass(HANDLE process) override { return host_.GetPriorityClass(process); }
  int GetThreadPriority(HANDLE thread) override { return host_.GetThreadPriority(thread); }
  BOOL SetPriorityClass(HANDLE process, DWORD value) override { return host_.SetPriorityClass(process, value); }
  BOOL SetThreadPriority(HANDLE thread, int value) override { return host_.SetThreadPriority(thread, value); }
  void Sleep(DWORD milliseconds) override { host_.Sleep(milliseconds); }
  BOOL QueryPerformanceFrequency(LARGE_INTEGER* frequency) override {
    frequencyAsked = Clock::now();
    return host_.QueryPerformanceFrequency(frequency);
  }
  BOOL QueryPerformanceCounter(LARGE_INTEGER* count) override {
    const BOOL answered = host_.QueryPerformanceCounter(count);
    lastCounterRead = Clock::now();
    return answered;
  }
  DWORD GetLastError() override { return host_.GetLastError(); }

 private:
  platform::KernelServices& host_ = platform::HostKernel();
};

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

double Milliseconds(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

}  // namespace

int main() {
  constexpr int kRuns = 20;
  TimedKernel kernel;
  platform::Machine machine = platform::HostMachine();
  machine.kernel = &kernel;
  const platform::ScopedMachine installed(machine);

  std::vector<double> costs;
  std::vector<double> calibrations;
  for (int i = 0; i < kRuns; ++i) {
    const auto start = Clock::now();
    { const sysinfo::TBriselSysInfo component(nullptr); }
    const auto total = Clock::now() - start;
    const auto calibration = kernel.lastCounterRead - kernel.frequencyAsked;
    calibrations.push_back(Milliseconds(calibration));
    costs.push_back(Milliseconds(total - calibration));
  }
  std::printf("snapshot without its calibration: median %.2f ms, fastest %.2f ms, slowest %.2f ms (%d constructions)\n",
              Median(costs), *std::min_element(costs.begin(), costs.end()),
              *std::max_element(costs.begin(), costs.end()), kRuns);
  std::printf("calibration span: median %.2f ms\n", Median(calibrations));

  if (std::system("command -v neofetch >/dev/null 2>&1") != 0) {
    std::printf("neofetch --stdout: not installed (package neofetch)\n");
    return 0;
  }
  std::vector<double> neofetch;
  for (int i = 0; i < kRuns; ++i) {
    const auto start = Clock::now();
    const int status = std::system("neofetch --stdout >/dev/null 2>&1");
    if (status != 0 && !(WIFEXITED(status) && WEXITSTATUS(status) == 0)) {
      std::printf("neofetch --stdout: failed (status %d)\n", status);
      return 0;
    }
    neofetch.push_back(Milliseconds(Clock::now() - start));
  }
  std::printf("neofetch --stdout: median %.2f ms (%d runs)\n", Median(neofetch), kRuns);
  return 0;
}
