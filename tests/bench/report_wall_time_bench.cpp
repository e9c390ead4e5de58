// What the report's core clocks of every processor cost, measured while the
// component's one-second calibration runs.
//
//   (a) the report's wall time on every processor this program may run on,
//       beside the same report on one processor (the first this program may
//       run on, as `taskset -c N` gives it), runs alternating;
//   (b) the processor time of the section: every processor's first reading,
//       in turn on one thread, per processor; and the measuring thread's
//       processor time while a one-second busy wait runs beside it;
//   (c) on a scripted machine of 256 processors, in virtual time: when the
//       measuring thread is done within the calibration, and what the
//       survey adds to the component's construction.
//
// usage: report_wall_time_bench [RUNS]   (RUNS of each kind for (a), 11 by default)
#include <sched.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <optional>
#include <vector>

#include "platform/fake/fake_machine.h"
#include "sysinfo/brisel_sys_info.h"
#include "tests/bench/median.h"
#include "tests/host/allowed_processors.h"
#include "tools/processor_survey.h"

namespace {

using Clock = std::chrono::steady_clock;
using velmar::bench::Median;

double ThreadSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

double ProcessSeconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

// One run of the report, its output thrown away, on `only` when given:
// its wall time in seconds, or nothing where it failed.
std::optional<double> RunReport(std::optional<unsigned> only) {
  const Clock::time_point start = Clock::now();
  const pid_t child = fork();
  if (child < 0) return std::nullopt;
  if (child == 0) {
    if (only) {
      cpu_set_t one;
      CPU_ZERO(&one);
      CPU_SET(*only, &one);
      if (sched_setaffinity(0, sizeof one, &one) != 0) _exit(126);
    }
    const int null = open("/dev/null", O_WRONLY);
    if (null >= 0) dup2(null, STDOUT_FILENO);
    execl(VELMAR_REPORT_TOOL, "sysinfo-report", static_cast<char*>(nullptr));
    _exit(127);
  }
  int status = 0;
  if (waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return std::nullopt;
  return std::chrono::duration<double>(Clock::now() - start).count();
}

void WallTime(int runs, const std::vector<unsigned>& allowed) {
  std::vector<double> every;
  std::vector<double> one;
  for (int run = 0; run < runs; ++run) {
    if (const auto seconds = RunReport(std::nullopt)) every.push_back(*seconds);
    if (const auto seconds = RunReport(allowed.front())) one.push_back(*seconds);
  }
  if (every.empty() || one.empty()) {
    std::printf("(a) the report did not run\n");
    return;
  }
  const double apart = (Median(every) - Median(one)) / Median(one) * 100;
  std::printf("(a) report wall time, median of %zu runs each, alternating\n", every.size());
  std::printf("    on %zu processors: %8.1f ms   on processor %u alone: %8.1f ms   %+.2f %% apart\n", allowed.size(),
              Median(every) * 1e3, allowed.front(), Median(one) * 1e3, apart);
}

void ProcessorTime(const std::vector<unsigned>& allowed) {
  // Every reading here is its processor's first in this process; each is
  // timed with its pin, on its own.
  std::vector<double> first;
  std::size_t measured = 0;
  for (const unsigned cpu : allowed) {
    const double before = ThreadSeconds();
    const auto readings = report::MeasureInTurn({cpu});
    first.push_back((ThreadSeconds() - before) * 1e3);
    measured += readings.front().megahertz ? 1 : 0;
  }
  double total = 0;
  for (const double milliseconds : first) total += milliseconds;
  const auto [least, most] = std::minmax_element(first.begin(), first.end());
  std::printf("(b) first readings in turn, pin included: %.3f ms of processor time for %zu processors (%zu measured):\n"
              "    %.3f ms a processor on average; median %.3f, least %.3f, most %.3f\n",
              total, first.size(), measured, total / static_cast<double>(first.size()), Median(first), *least, *most);
  const double later = ThreadSeconds();
  report::MeasureInTurn(allowed);
  std::printf("    later readings in turn: %.3f ms a processor\n",
              (ThreadSeconds() - later) * 1e3 / static_cast<double>(allowed.size()));

  // The survey beside a one-second busy wait, as beside the calibration:
  // the process's processor time beyond the waiting thread's is the
  // measuring thread's (its processors' first readings are not first any
  // more, so this shows the thread's own cost on top of short readings).
  const double processBefore = ProcessSeconds();
  const double threadBefore = ThreadSeconds();
  report::ProcessorSurvey survey;
  const Clock::time_point end = Clock::now() + std::chrono::seconds(1);
  while (Clock::now() < end) {
  }
  const double waitingThread = ThreadSeconds() - threadBefore;
  survey.Finish();
  const double others = ProcessSeconds() - processBefore - (ThreadSeconds() - threadBefore);
  std::printf("    beside a 1 s busy wait: measuring thread %.3f ms for %zu processors; the waiting thread %.3f s\n",
              others * 1e3, allowed.size() - 1, waitingThread);
}

void ScriptedMachine() {
  platform::fake::FakeMachine machine;
  machine.processor.stampsPerSecond = 2'400'000'000.0L;
  machine.processor.coreClockMHz = 3'000.0L;
  machine.kernel.systemAffinityMask = platform::fake::ProcessorSet::Range(0, 255);
  machine.kernel.processAffinityMask = machine.kernel.systemAffinityMask;
  machine.kernel.threadAffinityMask = platform::fake::ProcessorSet::Range(0, 63);
  std::int64_t start = machine.kernel.nowNanoseconds;
  { const sysinfo::TBriselSysInfo alone(nullptr); }
  const std::int64_t alone = machine.kernel.nowNanoseconds - start;
  start = machine.kernel.nowNanoseconds;
  report::ProcessorSurvey survey;
  std::int64_t othersDone = 0;
  std::int64_t constructed = 0;
  {
    const sysinfo::TBriselSysInfo component(nullptr);
    constructed = machine.kernel.nowNanoseconds - start;
    const auto readings = survey.Finish();
    othersDone = machine.kernel.OtherThreadsLatestNanoseconds() - start;
    std::printf("(c) scripted 256 processors, virtual time: %zu readings; construction %.1f ms alone, %.1f ms with the\n"
                "    survey (+%.3f ms); the other processors' thread ended %.1f ms after the start, within the %.1f ms\n"
                "    construction\n",
                readings.size(), static_cast<double>(alone) / 1e6,
                static_cast<double>(machine.kernel.nowNanoseconds - start) / 1e6,
                static_cast<double>(machine.kernel.nowNanoseconds - start - alone) / 1e6,
                static_cast<double>(othersDone) / 1e6, static_cast<double>(constructed) / 1e6);
  }
}

}  // namespace

int main(int argc, char** argv) {
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 11;
  const std::vector<unsigned> allowed = velmar::testing::AllowedProcessors();
  if (allowed.empty()) return 1;
  double load = 0;
  getloadavg(&load, 1);
  std::printf("%zu processors, load average %.1f\n", allowed.size(), load);
  WallTime(runs, allowed);
  ProcessorTime(allowed);
  ScriptedMachine();
  return 0;
}
