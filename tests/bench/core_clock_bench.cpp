// What the core-clock reading shows on this machine, and what it costs.
//
//   (a) agreement with an independent chain of dependent multiplications
//       (three cycles each) run in the same process, on the same processor;
//   (b) the spread of 100 readings over a minute beside the multiplication
//       chain's spread over the same minute;
//   (c) readings with every core busy, against the idle median and against
//       the multiplication chain run right after each (the cores' clock
//       itself may drop when every core works);
//   (d) readings under a quota of 10 % of one core (a cgroup of its own:
//       cpu.max on cgroup v2, cpu.cfs_quota_us on v1, else systemd-run),
//       against the same two;
//   (e) the processor time of one reading;
//   (f) what the monitor's tick (two readings every 500 ms, the core clock
//       of one processor chosen at start, as the monitor reads it) costs, as
//       root and as the ordinary user nobody, for each of the two readings.
//
// usage: core_clock_bench [--quick]   (--quick: 20 readings for (b), 5 s for (f))
#include <fcntl.h>
#include <grp.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "sysinfo/brisel_sys_info.h"
#include "tests/bench/median.h"
#include "tests/host/multiplication_chain.h"

namespace {

using Clock = std::chrono::steady_clock;
using velmar::bench::Median;
using velmar::testing::MultiplicationChainMHz;

double Spread(const std::vector<double>& values) {
  const auto [low, high] = std::minmax_element(values.begin(), values.end());
  return (*high - *low) / Median(values) * 100;
}

void PrintRange(const char* what, const std::vector<double>& values) {
  const auto [low, high] = std::minmax_element(values.begin(), values.end());
  std::printf("  %-24s min %7.1f  median %7.1f  max %7.1f MHz  spread %5.2f %%\n", what, *low, Median(values), *high,
              Spread(values));
}

double ThreadSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

double ProcessSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  const auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; };
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

double LoadAverage() {
  double load = 0;
  getloadavg(&load, 1);
  return load;
}

// The lowest of the readings against the multiplication chain run right
// after each: what the reading shows beyond what the cores' clock did.
double LowestAgainstChain(const std::vector<double>& readings, const std::vector<double>& chains) {
  double lowest = 0;
  for (std::size_t i = 0; i < readings.size() && i < chains.size(); ++i)
    lowest = std::min(lowest, (readings[i] / chains[i] - 1) * 100);
  return lowest;
}

double Reading(const sysinfo::TBriselSysInfo& component) {
  return static_cast<double>(component.MeasureCoreClockMHz());
}

// (d) ------------------------------------------------------------------------

bool WriteFile(const std::string& path, const std::string& text) {
  std::ofstream out(path);
  out << text;
  out.flush();
  return static_cast<bool>(out);
}

bool ReadableFileHas(const std::string& path, const std::string& word) {
  std::ifstream in(path);
  std::string token;
  while (in >> token)
    if (token == word) return true;
  return false;
}

// A cgroup of this run's own with a quota of 10 % of one core, or the
// reason there is none. `join` is the file a process writes its pid to.
struct Quota {
  std::string directory;
  std::string join;
  std::string how;
  std::string whyNot;
};

Quota MakeQuota() {
  const std::string name = "velmar-core-clock-bench-" + std::to_string(getpid());
  Quota quota;
  if (ReadableFileHas("/sys/fs/cgroup/cgroup.controllers", "cpu")) {
    quota.directory = "/sys/fs/cgroup/" + name;
    if (mkdir(quota.directory.c_str(), 0700) == 0 && WriteFile(quota.directory + "/cpu.max", "10000 100000\n")) {
      quota.join = quota.directory + "/cgroup.procs";
      quota.how = "cgroup v2 cpu.max 10000 100000";
      return quota;
    }
    quota.whyNot = "cgroup v2 " + quota.directory + ": " + std::strerror(errno);
    rmdir(quota.directory.c_str());
  } else if (access("/sys/fs/cgroup/cpu/cpu.cfs_quota_us", F_OK) == 0) {
    quota.directory = "/sys/fs/cgroup/cpu/" + name;
    if (mkdir(quota.directory.c_str(), 0700) == 0 && WriteFile(quota.directory + "/cpu.cfs_period_us", "100000\n") &&
        WriteFile(quota.directory + "/cpu.cfs_quota_us", "10000\n")) {
      quota.join = quota.directory + "/cgroup.procs";
      quota.how = "cgroup v1 cpu.cfs_quota_us 10000 of cpu.cfs_period_us 100000";
      return quota;
    }
    quota.whyNot = "cgroup v1 " + quota.directory + ": " + std::strerror(errno);
    rmdir(quota.directory.c_str());
  } else {
    quota.whyNot = "no cgroup cpu controller under /sys/fs/cgroup";
  }
  quota.directory.clear();
  return quota;
}

// Readings taken by a child process inside the quota, each after 30 ms of
// processor time of work, so that the quota bites, and each followed by the
// multiplication chain; written back through a pipe.
std::vector<double> ReadingsUnderQuota(const sysinfo::TBriselSysInfo& component, const Quota& quota, int count,
                                       std::vector<double>& chains) {
  int pipeEnds[2];
  if (pipe(pipeEnds) != 0) return {};
  const pid_t child = fork();
  if (child == 0) {
    close(pipeEnds[0]);
    if (!WriteFile(quota.join, std::to_string(getpid()) + "\n")) _exit(1);
    for (int i = 0; i < count; ++i) {
      const double until = ThreadSeconds() + 0.030;  // 30 ms of processor time
      while (ThreadSeconds() < until) {
      }
      const double pair[2] = {Reading(component), MultiplicationChainMHz(16)};
      if (write(pipeEnds[1], pair, sizeof pair) != sizeof pair) _exit(1);
    }
    _exit(0);
  }
  close(pipeEnds[1]);
  std::vector<double> readings;
  double pair[2] = {0, 0};
  while (read(pipeEnds[0], pair, sizeof pair) == sizeof pair) {
    readings.push_back(pair[0]);
    chains.push_back(pair[1]);
  }
  close(pipeEnds[0]);
  int status = 0;
  waitpid(child, &status, 0);
  return readings;
}

// (f) ------------------------------------------------------------------------

// The monitor's tick in a child process, as root or as nobody: two readings
// every 500 ms for `seconds`; the child's processor time over its wall time.
double MonitorCost(const sysinfo::TBriselSysInfo& component, bool asNobody, bool coreClock, int seconds) {
  int pipeEnds[2];
  if (pipe(pipeEnds) != 0) return -1;
  const pid_t child = fork();
  if (child == 0) {
    close(pipeEnds[0]);
    if (asNobody && (setgroups(0, nullptr) != 0 || setgid(65534) != 0 || setuid(65534) != 0)) _exit(1);
    const double processorStart = ProcessSeconds();
    const auto start = Clock::now();
    const auto end = start + std::chrono::seconds(seconds);
    // As the monitor does: the core clock of one processor, chosen at start.
    const std::optional<platform::DWORD> processor = component.ProcessorForReadings();
    for (auto next = start + std::chrono::milliseconds(500); next <= end; next += std::chrono::milliseconds(500)) {
      std::this_thread::sleep_until(next);
      for (int i = 0; i < 2; ++i) {
        if (!coreClock) {
          component.cpuSpeed();
        } else if (processor) {
          component.ReadCoreClockOf(*processor);
        } else {
          Reading(component);
        }
      }
    }
    const double wall = std::chrono::duration<double>(Clock::now() - start).count();
    const double share = (ProcessSeconds() - processorStart) / wall * 100;
    if (write(pipeEnds[1], &share, sizeof share) != sizeof share) _exit(1);
    _exit(0);
  }
  close(pipeEnds[1]);
  double share = -1;
  if (read(pipeEnds[0], &share, sizeof share) != sizeof share) share = -1;
  close(pipeEnds[0]);
  int status = 0;
  waitpid(child, &status, 0);
  return share;
}

}  // namespace

int main(int argc, char** argv) {
  const bool quick = argc > 1 && std::strcmp(argv[1], "--quick") == 0;
  const sysinfo::TBriselSysInfo component(nullptr);
  const unsigned processors = std::max(1u, std::thread::hardware_concurrency());
  std::printf("core clock on this machine (%u processors, load average %.2f)\n", processors, LoadAverage());
  std::printf("counter rate: %.1f MHz, constant: %s\n",
              static_cast<double>(component.CycleSpan().Difference) / 1e6,
              component.CounterRunsAtConstantRate() ? "yes" : "no");

  // The first reading of the calling processor learns its clock.
  const double firstStart = ThreadSeconds();
  const double first = Reading(component);
  const double firstCost = ThreadSeconds() - firstStart;

  // (a)
  std::vector<double> differences;
  std::vector<double> pairsCore, pairsChain;
  for (int i = 0; i < 20; ++i) {
    const double core = Reading(component);
    const double chain = MultiplicationChainMHz(16);
    pairsCore.push_back(core);
    pairsChain.push_back(chain);
    differences.push_back(std::fabs(core - chain) / chain * 100);
  }
  std::printf("(a) against the multiplication chain, 20 pairs on one processor:\n");
  PrintRange("core clock", pairsCore);
  PrintRange("multiplications", pairsChain);
  std::printf("  difference: median %.2f %%, worst %.2f %%\n", Median(differences),
              *std::max_element(differences.begin(), differences.end()));

  // (b)
  const int spreadReadings = quick ? 20 : 100;
  std::vector<double> idle, idleChain;
  const double loadBefore = LoadAverage();
  for (int i = 0; i < spreadReadings; ++i) {
    idle.push_back(Reading(component));
    idleChain.push_back(MultiplicationChainMHz(16));
    std::this_thread::sleep_for(std::chrono::milliseconds(600));
  }
  std::printf("(b) %d readings 600 ms apart (load average %.2f, then %.2f):\n", spreadReadings, loadBefore,
              LoadAverage());
  PrintRange("core clock", idle);
  PrintRange("multiplications", idleChain);
  std::printf("  core clock's spread less the chain's: %+.2f points\n", Spread(idle) - Spread(idleChain));
  const double idleMedian = Median(idle);

  // (c)
  {
    std::atomic<bool> stop{false};
    std::vector<std::thread> busy;
    for (unsigned i = 0; i < processors; ++i)
      busy.emplace_back([&stop] {
        while (!stop.load(std::memory_order_relaxed)) {
        }
      });
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    std::vector<double> loaded, loadedChain;
    for (int i = 0; i < 20; ++i) {
      loaded.push_back(Reading(component));
      loadedChain.push_back(MultiplicationChainMHz(16));
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    stop = true;
    for (auto& t : busy) t.join();
    std::printf("(c) 20 readings with %u busy threads, one per processor:\n", processors);
    PrintRange("core clock", loaded);
    std::printf("  lowest against the idle median: %+.2f %%; against the chain right after it: %+.2f %%\n",
                (*std::min_element(loaded.begin(), loaded.end()) / idleMedian - 1) * 100,
                LowestAgainstChain(loaded, loadedChain));
  }

  // (d)
  {
    const Quota quota = MakeQuota();
    if (quota.directory.empty()) {
      if (access("/usr/bin/systemd-run", X_OK) == 0 && system("systemd-run --scope -q true >/dev/null 2>&1") == 0) {
        std::printf("(d) not run in a cgroup of its own (%s); systemd-run is there: run this bench under\n"
                    "    systemd-run --scope -p CPUQuota=10%% %s\n",
                    quota.whyNot.c_str(), argv[0]);
      } else {
        std::printf("(d) could not be run: %s, and no systemd to run a scope with CPUQuota=10%%\n",
                    quota.whyNot.c_str());
      }
    } else {
      const auto start = Clock::now();
      std::vector<double> throttledChain;
      const std::vector<double> throttled = ReadingsUnderQuota(component, quota, 20, throttledChain);
      const double wall = std::chrono::duration<double>(Clock::now() - start).count();
      std::string throttling;
      std::ifstream stat(quota.directory + "/cpu.stat");
      for (std::string line; std::getline(stat, line);)
        if (line.starts_with("nr_throttled") || line.starts_with("throttled_")) throttling += " " + line + ";";
      rmdir(quota.directory.c_str());
      std::printf("(d) %zu readings, each after 30 ms of work, under a quota of 10 %% of one core\n"
                  "    (%s), %.1f s; the group's cpu.stat:%s\n",
                  throttled.size(), quota.how.c_str(), wall, throttling.c_str());
      if (!throttled.empty()) {
        PrintRange("core clock", throttled);
        std::printf("  lowest against the idle median: %+.2f %%; against the chain right after it: %+.2f %%\n",
                    (*std::min_element(throttled.begin(), throttled.end()) / idleMedian - 1) * 100,
                    LowestAgainstChain(throttled, throttledChain));
      }
    }
  }

  // (e)
  {
    constexpr int kReadings = 200;
    const double start = ThreadSeconds();
    const auto wallStart = Clock::now();
    for (int i = 0; i < kReadings; ++i) Reading(component);
    const double each = (ThreadSeconds() - start) / kReadings;
    const double wall = std::chrono::duration<double>(Clock::now() - wallStart).count() / kReadings;
    std::printf("(e) one reading: %.1f us of processor time, %.1f us of wall time (mean of %d back to back);\n"
                "    a processor's first reading, which learns its clock: %.1f us (%.1f MHz)\n",
                each * 1e6, wall * 1e6, kReadings, firstCost * 1e6, first);
  }

  // (f)
  {
    const int seconds = quick ? 5 : 20;
    std::printf("(f) the monitor's tick (two readings every 500 ms) over %d s, in %% of one core:\n", seconds);
    for (const bool asNobody : {false, true}) {
      const double core = MonitorCost(component, asNobody, true, seconds);
      const double counter = MonitorCost(component, asNobody, false, seconds);
      std::printf("  %-6s  core clock %.3f %%   counter rate (cpuSpeed) %.3f %%\n", asNobody ? "nobody" : "root",
                  core, counter);
    }
  }
  return 0;
}
