// The clock the cores really run at, beside the counter's rate.
//
// A chain of dependent additions takes one core cycle per addition, so the
// additions a chain holds over the time it takes are the core's clock. The
// measurement runs short chains (sub-spans of tens of microseconds) on one
// processor, with the thread pinned there, and keeps the fastest. Each
// sub-span is timed twice: on the monotonic clock and by the thread's own
// processor time. One whose clock time exceeds its processor time lost the
// processor on the way (a preemption, a migration, a long interrupt) and is
// set aside, and the time it lost does not count against the bound; smaller
// disturbances only make a sub-span slower, never faster, so they cannot
// lower the fastest.
//
// A core that was idle a moment before may still run at its power-saving
// clock when the first chain wakes it. The measurement therefore goes on
// while the fastest stays below the clocks the processor reached in earlier
// readings, up to 2 ms of chains, and past that while the sub-spans
// still get faster, up to 8 ms: a core whose clock climbs for 5 ms is read
// at the clock it climbs to. One still climbing at 8 ms is reported as
// rising, never as a slow core. A core already at speed is done after three
// sub-spans, about 60 microseconds at 3 GHz. A processor's first reading has
// no clock reached before to go by: it ends once three sub-spans agree and
// the fastest has stood, no sub-span rising above it, for 350 microseconds
// of chains, longer than a waking core pauses at a step.
#include <algorithm>
#include <cstdint>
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
// by more shows the clock still rising.
constexpr Extended kAgreeingFactor = 1.005L;
// The measurement ends once this many sub-spans agree with the fastest (the
// fastest itself among them): on a core at speed, the first three.
constexpr int kAgreeingSubSpans = 3;
// A fastest figure below this share of the clock the processor reached in
// earlier readings is taken for a core still waking, and the measurement
// goes on to its bound. Processors raise their clock in steps: one woken
// from idle may run a few hundred microseconds at an intermediate clock
// before it reaches its full one, and only the clock it reached before tells
// that intermediate clock from the full one.
constexpr Extended kReachedShare = 0.98L;
// The clock a core reaches wanders with the load of the whole machine, a few
// percent from one reading to the next; a reading at a clock the processor
// settled at a moment before is no intermediate clock. So the clock compared
// with is the lowest the processor settled at since its clock last rose by
// more than this share: a reading above that lowest by more starts afresh
// from itself, as a core back at speed after a throttled spell does.
constexpr Extended kWanderingShare = 0.95L;
// Chain time of undisturbed sub-spans after which a reading that no longer
// rises ends: hardware that controls its own clock raises an idle core's
// within about a millisecond.
constexpr Extended kBoundNanoseconds = 2'000'000.0L;
// And after which one still rising ends, marked as rising: governors that
// follow the load raise an idle core's clock over several milliseconds.
constexpr Extended kRisingBoundNanoseconds = 8'000'000.0L;
// The clock still rises while the fastest sub-span of the latest 500 µs of
// chains beats every one before them by more than the agreeing factor.
constexpr Extended kRisingWindowNanoseconds = 500'000.0L;
// A processor's first reading ends once its fastest sub-span has stood this
// long: a core woken from idle pauses at an intermediate clock for a few
// hundred microseconds at most, and a core at speed is done in under half a
// millisecond.
constexpr Extended kSteadyNanoseconds = 350'000.0L;
// A sub-span whose clock time exceeds its processor time by more than 2 µs
// and 2 % lost the processor. The slack covers the processor-time reads'
// resolution (100 ns) and their own cost.
constexpr Extended kLostSlackNanoseconds = 2'000.0L;
constexpr Extended kLostSlackShare = 0.02L;
// At most this many sub-spans, should the chains answer far too fast or
// nearly all be disturbed; and at most this much clock time, lost time
// included, so that a thread that hardly gets the processor still returns.
constexpr int kMostSubSpans = 1024;
constexpr Extended kMostClockNanoseconds = 250'000'000.0L;
// Reads of the process's processors, should they change between asking how
// many groups there are and reading them.
constexpr int kSetReads = 3;

// The clock each processor reached in its settled readings, kept for the
// machine: a processor's first reading learns it, and every settled reading
// below it lowers it, one that ran to the bound (as when the processor is
// throttled) too, so that the next reading is short again; one above it by
// more than the wandering share replaces it.
// Forgotten when another machine becomes current.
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
    const auto found = reached_.find(processor);
    if (found == reached_.end() || megahertz * kWanderingShare > found->second)
      reached_[processor] = megahertz;
    else
      found->second = std::min(found->second, megahertz);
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

// The processor's group and its bit in the group's mask.
GROUP_AFFINITY AffinityOf(DWORD processor) {
  GROUP_AFFINITY affinity;
  affinity.Group = static_cast<WORD>(processor / MAXIMUM_PROC_PER_GROUP);
  affinity.Mask = KAFFINITY{1} << (processor % MAXIMUM_PROC_PER_GROUP);
  return affinity;
}

// The processor the calling thread runs on, numbered across groups.
DWORD CurrentProcessor() {
  PROCESSOR_NUMBER processor;
  GetCurrentProcessorNumberEx(&processor);
  return DWORD{processor.Group} * MAXIMUM_PROC_PER_GROUP + processor.Number;
}

// Keeps the calling thread on one processor for its lifetime, the one it
// runs on or the one asked for, and gives it back the processors it had,
// through the processor's group, so that every processor can be named
// however many the machine has. Where the system refuses, the thread is
// left as it is: the fastest of several sub-spans still holds.
class PinnedToCurrentProcessor {
 public:
  explicit PinnedToCurrentProcessor(std::optional<DWORD> wanted = std::nullopt) : thread_(GetCurrentThread()) {
    const GROUP_AFFINITY pin = AffinityOf(wanted ? *wanted : CurrentProcessor());
    pinned_ = SetThreadGroupAffinity(thread_, &pin, &previous_) != 0;
    processor_ = CurrentProcessor();
  }
  ~PinnedToCurrentProcessor() {
    if (pinned_) SetThreadGroupAffinity(thread_, &previous_, nullptr);
  }
  PinnedToCurrentProcessor(const PinnedToCurrentProcessor&) = delete;
  PinnedToCurrentProcessor& operator=(const PinnedToCurrentProcessor&) = delete;

  DWORD Processor() const { return processor_; }
  bool Pinned() const { return pinned_; }

 private:
  HANDLE thread_;
  DWORD processor_ = 0;
  GROUP_AFFINITY previous_;
  bool pinned_ = false;
};

// The calling thread's processor time in nanoseconds; nothing where the
// system does not tell it.
std::optional<Extended> ThreadProcessorNanoseconds(HANDLE thread) {
  FILETIME creation{}, exit{}, kernel{}, user{};
  if (GetThreadTimes(thread, &creation, &exit, &kernel, &user) == 0) return std::nullopt;
  const auto intervals = [](const FILETIME& t) {
    return static_cast<Extended>((std::uint64_t{t.dwHighDateTime} << 32) | t.dwLowDateTime);
  };
  return (intervals(kernel) + intervals(user)) * 100.0L;
}

Extended MegahertzOf(Extended nanoseconds) {
  return static_cast<Extended>(kAdditionsPerSubSpan) * 1000.0L / nanoseconds;
}

// The undisturbed sub-spans of one reading, in the order timed.
class SubSpans {
 public:
  void Add(Extended nanoseconds) {
    spans_.push_back(nanoseconds);
    spent_ += nanoseconds;
    if (fastest_ == 0 || nanoseconds * kAgreeingFactor < fastest_) risenAt_ = spent_;
    if (fastest_ == 0 || nanoseconds < fastest_) fastest_ = nanoseconds;
  }
  bool Empty() const { return spans_.empty(); }
  Extended Fastest() const { return fastest_; }
  Extended Spent() const { return spent_; }
  // Chain time since the fastest last rose by more than the agreeing factor.
  Extended Standing() const { return spent_ - risenAt_; }
  long Agreeing() const {
    return std::count_if(spans_.begin(), spans_.end(),
                         [this](Extended span) { return span <= fastest_ * kAgreeingFactor; });
  }
  // Whether the latest window's fastest beats every sub-span before it.
  bool Rising() const {
    Extended windowFastest = 0;
    Extended inWindow = 0;
    auto span = spans_.rbegin();
    for (; span != spans_.rend() && inWindow < kRisingWindowNanoseconds; ++span) {
      inWindow += *span;
      if (windowFastest == 0 || *span < windowFastest) windowFastest = *span;
    }
    if (span == spans_.rend()) return false;  // nothing before the window to beat
    const Extended earlierFastest = *std::min_element(span, spans_.rend());
    return windowFastest * kAgreeingFactor < earlierFastest;
  }

 private:
  std::vector<Extended> spans_;
  Extended spent_ = 0;
  Extended fastest_ = 0;
  Extended risenAt_ = 0;
};

TCoreClockReading MeasureOnPinnedThread(const PinnedToCurrentProcessor& pinned) {
  const DWORD processor = pinned.Processor();
  const std::optional<Extended> reached = Reached().Of(processor);
  const HANDLE thread = GetCurrentThread();

  SubSpans spans;
  Extended clockTime = 0;  // of every sub-span, lost time included
  bool disturbed = false;
  bool atReachedClock = false;
  bool firstStanding = false;  // a first reading whose fastest has stood
  int taken = 0;
  while (taken < kMostSubSpans && clockTime < kMostClockNanoseconds && spans.Spent() < kRisingBoundNanoseconds) {
    const std::optional<Extended> ranBefore = ThreadProcessorNanoseconds(thread);
    const Extended nanoseconds = TimeAdditionChain(kAdditionsPerSubSpan);
    const std::optional<Extended> ranAfter = ThreadProcessorNanoseconds(thread);
    ++taken;
    if (!(nanoseconds > 0)) {
      // The chain cannot be run or timed here.
      if (spans.Empty() && !disturbed) return {0, TCoreClockState::Unmeasurable, processor};
      continue;
    }
    clockTime += nanoseconds;
    if (ranBefore && ranAfter) {
      const Extended lost = nanoseconds - (*ranAfter - *ranBefore);
      if (lost > kLostSlackNanoseconds + nanoseconds * kLostSlackShare) {
        disturbed = true;
        continue;
      }
    }
    spans.Add(nanoseconds);
    atReachedClock = reached && MegahertzOf(spans.Fastest()) >= *reached * kReachedShare;
    firstStanding = !reached && spans.Standing() >= kSteadyNanoseconds;
    if (spans.Agreeing() >= kAgreeingSubSpans && (atReachedClock || firstStanding) && !spans.Rising()) break;
    if (spans.Spent() >= kBoundNanoseconds && !spans.Rising()) break;
  }
  if (spans.Empty()) return {0, TCoreClockState::NotMeasurableNow, processor};

  const Extended megahertz = MegahertzOf(spans.Fastest());
  const bool settled =
      (spans.Agreeing() >= kAgreeingSubSpans && (atReachedClock || firstStanding) && !spans.Rising()) ||
      (spans.Spent() >= kBoundNanoseconds && !spans.Rising());
  if (!settled) {
    if (spans.Rising()) return {megahertz, TCoreClockState::Rising, processor};
    return {0, TCoreClockState::NotMeasurableNow, processor};
  }
  // Only a settled reading tells the clock the processor reaches, and every
  // one does: the clock moves with the machine's load, and a clock reached
  // once in a quiet moment would send every later reading to the bound.
  Reached().Set(processor, megahertz);
  return {megahertz, TCoreClockState::Settled, processor};
}

}  // namespace

Extended TBriselSysInfo::MeasureCoreClockMHz() {
  const TCoreClockReading reading = ReadCoreClock();
  const bool measured = reading.State == TCoreClockState::Settled || reading.State == TCoreClockState::Rising;
  return measured ? reading.MHz : 0;
}

TCoreClockReading TBriselSysInfo::ReadCoreClock() {
  const PinnedToCurrentProcessor pinned;
  return MeasureOnPinnedThread(pinned);
}

TCoreClockReading TBriselSysInfo::ReadCoreClockOf(DWORD processor) {
  const PinnedToCurrentProcessor pinned(processor);
  if (!pinned.Pinned() || pinned.Processor() != processor)
    return {0, TCoreClockState::ProcessorUnavailable, processor};
  return MeasureOnPinnedThread(pinned);
}

std::optional<DWORD> TBriselSysInfo::ProcessorForReadings(std::optional<DWORD> avoid) const {
  std::vector<DWORD> processors = ProcessProcessors();
  if (avoid) std::erase(processors, *avoid);
  if (processors.empty()) return std::nullopt;
  const DWORD current = CurrentProcessor();
  if (std::find(processors.begin(), processors.end(), current) != processors.end()) return current;
  return processors.front();
}

std::vector<DWORD> TBriselSysInfo::ProcessProcessors() {
  // The process's default set, one mask a group; where it has none, every
  // active processor of every group, numbered from 0 in each.
  // Nothing where the system does not tell.
  std::vector<GROUP_AFFINITY> groups;
  WORD required = 0;
  bool told = false;
  for (int attempt = 0; attempt < kSetReads && !told; ++attempt) {
    told = GetProcessDefaultCpuSetMasks(GetCurrentProcess(), groups.data(), static_cast<WORD>(groups.size()),
                                        &required) != 0;
    if (!told && GetLastError() != ERROR_INSUFFICIENT_BUFFER) return {};
    groups.resize(required);
  }
  if (!told) return {};
  if (groups.empty()) {
    const WORD count = GetActiveProcessorGroupCount();
    for (WORD group = 0; group < count; ++group) {
      const DWORD active = std::min(GetActiveProcessorCount(group), MAXIMUM_PROC_PER_GROUP);
      GROUP_AFFINITY affinity;
      affinity.Group = group;
      affinity.Mask = active == MAXIMUM_PROC_PER_GROUP ? ~KAFFINITY{0} : (KAFFINITY{1} << active) - 1;
      groups.push_back(affinity);
    }
  }
  std::vector<DWORD> processors;
  for (const GROUP_AFFINITY& group : groups)
    for (DWORD bit = 0; bit < MAXIMUM_PROC_PER_GROUP; ++bit)
      if ((group.Mask >> bit & 1) != 0) processors.push_back(DWORD{group.Group} * MAXIMUM_PROC_PER_GROUP + bit);
  std::sort(processors.begin(), processors.end());
  processors.erase(std::unique(processors.begin(), processors.end()), processors.end());
  return processors;
}

Boolean TBriselSysInfo::CounterRunsAtConstantRate() const {
  if (CPUID(0x8000'0000u).eax < 0x8000'0007u) return false;
  return (CPUID(0x8000'0007u).edx & CPUID_FEATURE_INVARIANT_TSC) != 0;
}

}  // namespace sysinfo
