// The core clock of every processor the process may run on, whatever its
// number, each measured with a thread pinned to it through the platform's
// processor groups; and, for a processor that has none, why.
#pragma once

#include <future>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/kernel.h"

namespace report {

struct CoreClockReading {
  unsigned cpu = 0;  // the kernel's number: group × 64 + number in the group
  std::optional<double> megahertz;
  // Why there is no figure: the system refused the pin, the processor went
  // offline, the thread did not run there, the chain gave nothing.
  std::optional<std::string> unmeasured;
};

// The processors the process may run on, in order: those of its default
// set, or, where it has none, every active processor of every group.
std::vector<unsigned> ProcessProcessors();

// Measures each of `cpus` in turn on the calling thread, and gives the thread
// back its processors after each.
std::vector<CoreClockReading> MeasureInTurn(const std::vector<unsigned>& cpus);

// Measures every processor of the process while the calling thread does
// other work, such as the component's one-second calibration: made before
// that work, it starts a thread that measures every other processor in
// turn, pinned to each, and pins the calling thread to the processor it runs
// on so that the two never share one. Finish, after the work, waits for the
// other processors, gives the calling thread back its processors and
// measures the calling thread's processor last, alone.
class ProcessorSurvey {
 public:
  ProcessorSurvey();
  ~ProcessorSurvey();
  ProcessorSurvey(const ProcessorSurvey&) = delete;
  ProcessorSurvey& operator=(const ProcessorSurvey&) = delete;

  // Every processor's reading in the kernel's order; once only.
  std::vector<CoreClockReading> Finish();

 private:
  std::vector<unsigned> processors_;
  unsigned own_ = 0;  // the calling thread's processor
  std::vector<CoreClockReading> others_;
  std::vector<unsigned> inTurnAfter_;  // where no thread could be started
  std::promise<void> started_;  // the measuring thread has taken its first processor
  std::thread measuring_;
  platform::GROUP_AFFINITY previous_;
  bool pinned_ = false;
  bool finished_ = false;
};

}  // namespace report
