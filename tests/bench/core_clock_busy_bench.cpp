// The core clock with every processor busy: whether any reading falls far
// below what its processor's readings show.
//
//   (g) 300 back-to-back readings on each processor the process may use,
//       the thread pinned to it, while a spinning thread keeps every
//       processor busy: each processor's median and lowest reading, the
//       readings below 80 % of the median, and what the readings found
//       (settled, rising, not measurable now);
//   (h) the report's figures (sysinfo-report, beside this program) over 20
//       runs while every processor is busy: each processor's median and
//       lowest, and the figures below 80 % of the median.
//
// usage: core_clock_busy_bench [READINGS [RUNS]]   (default 300 and 20)
#include <pthread.h>
#include <sched.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "sysinfo/brisel_sys_info.h"
#include "tests/bench/median.h"
#include "tests/host/allowed_processors.h"

namespace {

using sysinfo::TCoreClockState;
using velmar::bench::Median;
using velmar::testing::AllowedProcessors;

// One spinning thread pinned to each processor for the object's lifetime.
class EveryProcessorBusy {
 public:
  explicit EveryProcessorBusy(const std::vector<unsigned>& processors) {
    for (const unsigned cpu : processors) {
      threads_.emplace_back([this, cpu] {
        cpu_set_t one;
        CPU_ZERO(&one);
        CPU_SET(cpu, &one);
        pthread_setaffinity_np(pthread_self(), sizeof one, &one);
        while (!stop_.load(std::memory_order_relaxed)) {
        }
      });
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
  }
  ~EveryProcessorBusy() {
    stop_ = true;
    for (auto& t : threads_) t.join();
  }
  EveryProcessorBusy(const EveryProcessorBusy&) = delete;
  EveryProcessorBusy& operator=(const EveryProcessorBusy&) = delete;

 private:
  std::atomic<bool> stop_{false};
  std::vector<std::thread> threads_;
};

struct Spread {
  double median = 0;
  double lowest = 0;
  int below = 0;  // below 80 % of the median
};

Spread SpreadOf(const std::vector<double>& values) {
  Spread s;
  if (values.empty()) return s;
  s.median = Median(values);
  s.lowest = *std::min_element(values.begin(), values.end());
  s.below = static_cast<int>(std::count_if(values.begin(), values.end(), [&](double v) { return v < 0.8 * s.median; }));
  return s;
}

// The cpuNCoreClockMHz lines of one run of the report.
std::map<unsigned, double> ReportFigures(const std::string& report) {
  std::map<unsigned, double> figures;
  FILE* const out = popen((report + " 2>/dev/null").c_str(), "r");
  if (out == nullptr) return figures;
  char line[512];
  while (std::fgets(line, sizeof line, out) != nullptr) {
    unsigned cpu = 0;
    double megahertz = 0;
    if (std::sscanf(line, "cpu%uCoreClockMHz: %lf", &cpu, &megahertz) == 2) figures[cpu] = megahertz;
  }
  pclose(out);
  return figures;
}

}  // namespace

int main(int argc, char** argv) {
  const int readings = argc > 1 ? std::atoi(argv[1]) : 300;
  const int runs = argc > 2 ? std::atoi(argv[2]) : 20;
  if (readings <= 0 || runs <= 0) {
    std::fprintf(stderr, "usage: %s [READINGS [RUNS]]\n", argv[0]);
    return 2;
  }
  const std::vector<unsigned> processors = AllowedProcessors();
  const sysinfo::TBriselSysInfo component(nullptr);
  double load = 0;
  getloadavg(&load, 1);
  std::printf("core clock with every processor busy (%zu processors, load average %.2f before)\n", processors.size(),
              load);

  int processorsBelow = 0;
  double lowestShare = 1e9;
  {
    const EveryProcessorBusy busy(processors);
    std::printf("(g) %d back-to-back readings on each processor:\n", readings);
    for (const unsigned cpu : processors) {
      std::vector<double> values;
      std::map<TCoreClockState, int> states;
      for (int i = 0; i < readings; ++i) {
        const sysinfo::TCoreClockReading r = component.ReadCoreClockOf(cpu);
        ++states[r.State];
        if (r.State == TCoreClockState::Settled || r.State == TCoreClockState::Rising) values.push_back(double(r.MHz));
      }
      const Spread s = SpreadOf(values);
      if (s.below > 0) ++processorsBelow;
      if (s.median > 0) lowestShare = std::min(lowestShare, s.lowest / s.median);
      std::printf("  cpu%-3u median %7.1f  lowest %7.1f MHz (%5.1f %%)  below 80 %%: %d  settled %d, rising %d, "
                  "not measurable now %d\n",
                  cpu, s.median, s.lowest, s.median > 0 ? s.lowest / s.median * 100 : 0.0, s.below,
                  states[TCoreClockState::Settled], states[TCoreClockState::Rising],
                  states[TCoreClockState::NotMeasurableNow]);
    }
    std::printf("  processors with a reading below 80 %% of their median: %d of %zu; lowest reading %.1f %% of its "
                "median\n",
                processorsBelow, processors.size(), lowestShare * 100);

    const std::string self = argv[0];
    const std::string report = self.substr(0, self.rfind('/') + 1) + "sysinfo-report";
    if (access(report.c_str(), X_OK) != 0) {
      std::printf("(h) not run: no %s\n", report.c_str());
      return 0;
    }
    std::map<unsigned, std::vector<double>> figures;
    for (int run = 0; run < runs; ++run)
      for (const auto& [cpu, megahertz] : ReportFigures(report)) figures[cpu].push_back(megahertz);
    std::printf("(h) the report's figures over %d runs:\n", runs);
    int reportBelow = 0;
    double reportLowest = 1e9;
    for (const auto& [cpu, values] : figures) {
      const Spread s = SpreadOf(values);
      reportBelow += s.below;
      if (s.median > 0) reportLowest = std::min(reportLowest, s.lowest / s.median);
      std::printf("  cpu%-3u %2zu figures  median %7.1f  lowest %7.1f MHz (%5.1f %%)  below 80 %%: %d\n", cpu,
                  values.size(), s.median, s.lowest, s.median > 0 ? s.lowest / s.median * 100 : 0.0, s.below);
    }
    std::printf("  figures below 80 %% of their processor's median: %d; lowest %.1f %% of its median\n", reportBelow,
                reportLowest * 100);
  }
  return 0;
}
