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
// while the fastest stays below the clock the processor reached in an
// earlier reading, up to 2 ms of chains, and past that while the sub-spans
// still get faster, up to 8 ms: a core whose clock climbs for 5 ms is read
// at the clock it climbs to. One still climbing at 8 ms is reported as
// rising, never as a slow core. A core already at speed is done after three
// sub-spans, about 60 microseconds at 3 GHz.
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
// an earlier reading is taken for a core still waking, and the measurement
// goes on to its bound. Processors raise their clock in steps: one woken
// from idle may run a few hundred microseconds at an intermediate clock
// before it reaches its full one, and only the clock it reached before tells
// that intermediate clock from the full one.
constexpr Extended kReachedShare = 0.98L;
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

// The clock each processor reached in its latest settled reading, kept for
// the machine: a processor's first reading runs to the bound to learn it,
// and every settled reading replaces it, one that ran to the bound below it
// (as when the processor is throttled) too, so that the next reading is
// short again. Forgotten when another machine becomes current.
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

// The processor's mask, where a 32-bit mask can name it.
DWORD_PTR MaskOf(DWORD processor) { return processor < 32 ? DWORD_PTR{1} << processor : 0; }

// Keeps the calling thread on one processor for its lifetime, the one it
// runs on or the one asked for, and gives it back the processors it had.
// Where the processor cannot be named in a mask, or the system refuses, the
// thread is left as it is: the fastest of several sub-spans still holds.
class PinnedToCurrentProcessor {
 public:
  explicit PinnedToCurrentProcessor(std::optional<DWORD> wanted = std::nullopt) : thread_(GetCurrentThread()) {
    if (wanted) {
      const DWORD_PTR mask = MaskOf(*wanted);
      if (mask != 0) previous_ = SetThreadAffinityMask(thread_, mask);
      processor_ = GetCurrentProcessorNumber();
      return;
    }
    processor_ = GetCurrentProcessorNumber();
    const DWORD_PTR mask = MaskOf(processor_);
    if (mask != 0) previous_ = SetThreadAffinityMask(thread_, mask);
  }
  ~PinnedToCurrentProcessor() {
    if (previous_ != 0) SetThreadAffinityMask(thread_, previous_);
  }
  PinnedToCurrentProcessor(const PinnedToCurrentProcessor&) = delete;
  PinnedToCurrentProcessor& operator=(const PinnedToCurrentProcessor&) = delete;

  DWORD Processor() const { return processor_; }
  bool Pinned() const { return previous_ != 0; }

 private:
  HANDLE thread_;
  DWORD processor_;
  DWORD_PTR previous_ = 0;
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
    if (fastest_ == 0 || nanoseconds < fastest_) fastest_ = nanoseconds;
  }
  bool Empty() const { return spans_.empty(); }
  Extended Fastest() const { return fastest_; }
  Extended Spent() const { return spent_; }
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
};

TCoreClockReading MeasureOnPinnedThread(const PinnedToCurrentProcessor& pinned) {
  const DWORD processor = pinned.Processor();
  const std::optional<Extended> reached = Reached().Of(processor);
  const HANDLE thread = GetCurrentThread();

  SubSpans spans;
  Extended clockTime = 0;  // of every sub-span, lost time included
  bool disturbed = false;
  bool atReachedClock = false;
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
    if (spans.Agreeing() >= kAgreeingSubSpans && atReachedClock && !spans.Rising()) break;
    if (spans.Spent() >= kBoundNanoseconds && !spans.Rising()) break;
  }
  if (spans.Empty()) return {0, TCoreClockState::NotMeasurableNow, processor};

  const Extended megahertz = MegahertzOf(spans.Fastest());
  const bool settled = (spans.Agreeing() >= kAgreeingSubSpans && atReachedClock && !spans.Rising()) ||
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

Extended TBriselSysInfo::MeasureCoreClockMHz() const {
  const TCoreClockReading reading = ReadCoreClock();
  const bool measured = reading.State == TCoreClockState::Settled || reading.State == TCoreClockState::Rising;
  return measured ? reading.MHz : 0;
}

TCoreClockReading TBriselSysInfo::ReadCoreClock() const {
  const PinnedToCurrentProcessor pinned;
  return MeasureOnPinnedThread(pinned);
}

TCoreClockReading TBriselSysInfo::ReadCoreClockOf(DWORD processor) const {
  const PinnedToCurrentProcessor pinned(processor);
  if (!pinned.Pinned() || pinned.Processor() != processor)
    return {0, TCoreClockState::ProcessorUnavailable, processor};
  return MeasureOnPinnedThread(pinned);
}

std::optional<DWORD> TBriselSysInfo::ProcessorForReadings(std::optional<DWORD> avoid) const {
  DWORD_PTR processMask = 0;
  DWORD_PTR systemMask = 0;
  if (GetProcessAffinityMask(GetCurrentProcess(), &processMask, &systemMask) == 0) return std::nullopt;
  if (avoid) processMask &= ~MaskOf(*avoid);
  const DWORD current = GetCurrentProcessorNumber();
  if ((processMask & MaskOf(current)) != 0) return current;
  for (DWORD processor = 0; processor < 32; ++processor)
    if ((processMask & MaskOf(processor)) != 0) return processor;
  return std::nullopt;
}

Boolean TBriselSysInfo::CounterRunsAtConstantRate() const {
  if (CPUID(0x8000'0000u).eax < 0x8000'0007u) return false;
  return (CPUID(0x8000'0007u).edx & CPUID_FEATURE_INVARIANT_TSC) != 0;
}

}  // namespace sysinfo
