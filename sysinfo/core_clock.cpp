// The clock the cores really run at, beside the counter's rate.
//
// A chain of dependent additions takes one core cycle per addition, so the
// additions a chain holds over the time it takes are the core's clock. The
// measurement runs short chains (sub-spans of tens of microseconds) on the
// calling processor, with the thread pinned there, and keeps the fastest:
// a preemption, an interrupt or a migration makes a sub-span slower, never
// faster, so none of them can lower the figure. A core that was idle a
// moment before may still run at its power-saving clock when the first
// chain wakes it; the hardware raises it within about a millisecond. The
// measurement therefore goes on while the sub-spans still show the clock
// rising, and while the fastest stays well below the clock the processor
// reached before, up to a bound of 2 ms of chains; a core already at speed
// is done after three sub-spans, about 60 microseconds at 3 GHz. A
// processor's first reading has no clock reached before to go by: it ends
// once the fastest has stood, no sub-span rising above it, for 350
// microseconds of chains, longer than a waking core pauses at a step.
#include <algorithm>
#include <map>
#include <mutex>
#include <optional>
#include <vector>

#include "platform/kernel.h"
#include "platform/machine.h"
#include "platform/processor.h"
#include "sysinfo/brisel_sys_info.h"

namespace sysinfo {
namespace {

using namespace platform;

// Additions in one sub-span: 20 µs at 3.3 GHz, 80 µs at 800 MHz.
constexpr DWORD kAdditionsPerSubSpan = 1u << 16;
// A sub-span within this factor of the fastest agrees with it; one faster
// by more shows the clock still rising. Interrupts, preemptions and
// migrations only ever slow a sub-span down.
constexpr Extended kAgreeingFactor = 1.005L;
// The measurement ends once this many sub-spans agree with the fastest (the
// fastest itself among them): on a core at speed, the first three.
constexpr int kAgreeingSubSpans = 3;
// A fastest figure below this share of the clock the processor reached in
// an earlier reading is taken for a core still waking, and the measurement
// goes on to its bound. Processors raise their clock in steps: one woken
// from idle may run a few hundred microseconds at an intermediate clock
// before it reaches its full one, and only the clock it reached before tells
// that intermediate clock from the full one.
constexpr Extended kReachedShare = 0.98L;
// At most this much time in chains: the hardware raises an idle core's
// clock within about a millisecond.
constexpr Extended kBoundNanoseconds = 2'000'000.0L;
// And at most this many sub-spans, should the chains answer far too fast.
constexpr int kMostSubSpans = 256;
// A processor's first reading ends once its fastest sub-span has stood this
// long: a core woken from idle pauses at an intermediate clock for a few
// hundred microseconds at most, and a core at speed is done in under half a
// millisecond.
constexpr Extended kSteadyNanoseconds = 350'000.0L;

// The clock each processor reached in its latest reading, kept for the
// machine: a processor's first reading learns it, and a reading that runs
// to the bound (the processor never reached its clock again, as when it is
// throttled) replaces it, so that the next reading of a throttled processor
// is short again. Forgotten when another machine becomes current.
class ReachedClocks {
 public:
  std::optional<Extended> Of(DWORD processor) {
    const std::lock_guard<std::mutex> lock(mutex_);
    Refresh();
    const auto found = reached_.find(processor);
    if (found == reached_.end()) return std::nullopt;
    return found->second;
  }
  void Set(DWORD processor, Extended megahertz) {
    const std::lock_guard<std::mutex> lock(mutex_);
    Refresh();
    reached_[processor] = megahertz;
  }

 private:
  void Refresh() {
    if (generation_ == MachineGeneration()) return;
    reached_.clear();
    generation_ = MachineGeneration();
  }

  std::mutex mutex_;
  unsigned long generation_ = MachineGeneration();
  std::map<DWORD, Extended> reached_;
};

ReachedClocks& Reached() {
  static ReachedClocks clocks;
  return clocks;
}

// Keeps the calling thread on the processor it runs on for its lifetime and
// gives it back the processors it had, in the processor's group, so that
// every processor can be named however many the machine has. Where the
// system refuses, the thread is left as it is: the fastest of several
// sub-spans still holds.
class PinnedToCurrentProcessor {
 public:
  PinnedToCurrentProcessor() : thread_(GetCurrentThread()) {
    GetCurrentProcessorNumberEx(&processor_);
    GROUP_AFFINITY pin;
    pin.Group = processor_.Group;
    pin.Mask = KAFFINITY{1} << processor_.Number;
    pinned_ = SetThreadGroupAffinity(thread_, &pin, &previous_) != 0;
  }
  ~PinnedToCurrentProcessor() {
    if (pinned_) SetThreadGroupAffinity(thread_, &previous_, nullptr);
  }
  PinnedToCurrentProcessor(const PinnedToCurrentProcessor&) = delete;
  PinnedToCurrentProcessor& operator=(const PinnedToCurrentProcessor&) = delete;

  // The processor numbered across groups, as the kernel numbers it.
  DWORD Processor() const { return DWORD{processor_.Group} * MAXIMUM_PROC_PER_GROUP + processor_.Number; }

 private:
  HANDLE thread_;
  PROCESSOR_NUMBER processor_;
  GROUP_AFFINITY previous_;
  bool pinned_ = false;
};

}  // namespace

Extended TBriselSysInfo::MeasureCoreClockMHz() {
  const PinnedToCurrentProcessor pinned;
  const std::optional<Extended> reached = Reached().Of(pinned.Processor());

  std::vector<Extended> subSpans;  // nanoseconds of each sub-span timed
  Extended fastest = 0;            // the least of them, 0 for none yet
  Extended spent = 0;
  Extended risenAt = 0;  // chain time when the fastest last rose
  int taken = 0;
  const auto megahertzOf = [](Extended nanoseconds) {
    return static_cast<Extended>(kAdditionsPerSubSpan) * 1000.0L / nanoseconds;
  };
  while (taken < kMostSubSpans && spent < kBoundNanoseconds) {
    const Extended nanoseconds = TimeAdditionChain(kAdditionsPerSubSpan);
    ++taken;
    if (!(nanoseconds > 0)) {
      if (fastest == 0) return 0;  // the chain cannot be run or timed here
      continue;
    }
    spent += nanoseconds;
    subSpans.push_back(nanoseconds);
    if (fastest == 0 || nanoseconds * kAgreeingFactor < fastest) risenAt = spent;
    if (fastest == 0 || nanoseconds < fastest) fastest = nanoseconds;
    const auto agreeing = std::count_if(subSpans.begin(), subSpans.end(),
                                        [fastest](Extended span) { return span <= fastest * kAgreeingFactor; });
    const bool settled =
        reached ? megahertzOf(fastest) >= *reached * kReachedShare : spent - risenAt >= kSteadyNanoseconds;
    if (agreeing >= kAgreeingSubSpans && settled) break;
  }
  if (fastest > 0) {
    const Extended megahertz = megahertzOf(fastest);
    const bool toTheBound = !reached || megahertz < *reached * kReachedShare;
    if (toTheBound || megahertz > *reached) Reached().Set(pinned.Processor(), megahertz);
  }
  return fastest > 0 ? megahertzOf(fastest) : 0;
}

Boolean TBriselSysInfo::CounterRunsAtConstantRate() const {
  if (CPUID(0x8000'0000u).eax < 0x8000'0007u) return false;
  return (CPUID(0x8000'0007u).edx & CPUID_FEATURE_INVARIANT_TSC) != 0;
}

}  // namespace sysinfo
