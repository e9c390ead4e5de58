#include "tools/resident_metrics.h"

#include <signal.h>
#include <time.h>

#include <cstdio>

#include "platform/host/machine/rooted_host_machine.h"
#include "platform/system.h"
#include "tools/machine_facts.h"
#include "tools/report_output.h"

namespace report {
namespace {

// SIGTERM and SIGINT are held back while the process works and taken only
// while it waits, so a write is never cut short and a stop asked for at any
// moment ends the next wait at once.
sigset_t StopSignals() {
  sigset_t signals;
  sigemptyset(&signals);
  sigaddset(&signals, SIGTERM);
  sigaddset(&signals, SIGINT);
  return signals;
}

timespec Plus(timespec time, unsigned seconds) {
  time.tv_sec += static_cast<time_t>(seconds);
  return time;
}

bool Before(const timespec& a, const timespec& b) {
  return a.tv_sec < b.tv_sec || (a.tv_sec == b.tv_sec && a.tv_nsec < b.tv_nsec);
}

timespec Now() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return now;
}

// Waits until `when` on the monotonic clock; false when a stop signal came.
bool WaitUntil(const timespec& when, const sigset_t& signals) {
  for (;;) {
    const timespec now = Now();
    if (!Before(now, when)) return true;
    timespec left{when.tv_sec - now.tv_sec, when.tv_nsec - now.tv_nsec};
    if (left.tv_nsec < 0) {
      left.tv_nsec += 1'000'000'000;
      --left.tv_sec;
    }
    if (sigtimedwait(&signals, nullptr, &left) > 0) return false;
    // EAGAIN at the end of the time, EINTR for another signal: look again.
  }
}

}  // namespace

int WriteMetricsEvery(sysinfo::TBriselSysInfo& component, const ResidentSettings& settings) {
  const sigset_t signals = StopSignals();
  sigset_t previous;
  sigprocmask(SIG_BLOCK, &signals, &previous);
  timespec next = Now();
  for (unsigned long written = 0;;) {
    // The selected drive's sizes are read again when it is selected again,
    // and the memory status when it is asked for again: the host services
    // render what they answered, which the facts read.
    if (const sysinfo::Char drive = component.dskSign(); drive != '\0') component.set_dskSign(drive);
    platform::MEMORYSTATUSEX memory{};
    memory.dwLength = sizeof memory;
    platform::GlobalMemoryStatusEx(&memory);
    const MachineFacts facts = CollectMachineFacts(component, platform::host::HostRenderedFacts());
    const std::string text = MetricsReport(component, facts, settings.format, settings.privacy);
    std::string error;
    const OutputResult result = WriteOutput(settings.output, text, error);
    if (result != OutputResult::kWritten) std::fprintf(stderr, "sysinfo-report: %s\n", error.c_str());
    // What no report may go to stays so: there is no point in going on.
    if (result == OutputResult::kRefused) {
      sigprocmask(SIG_SETMASK, &previous, nullptr);
      return 2;
    }
    if (settings.writes != 0 && ++written == settings.writes) break;
    next = Plus(next, settings.everySeconds);
    // More than a whole interval behind (a suspend, a stopped process): the
    // schedule starts again from now rather than writing the missed ones.
    if (const timespec now = Now(); Before(Plus(next, settings.everySeconds), now)) next = now;
    if (!WaitUntil(next, signals)) break;
  }
  sigprocmask(SIG_SETMASK, &previous, nullptr);
  return 0;
}

}  // namespace report
