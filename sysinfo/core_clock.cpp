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
// rising, and while the fastest stays well below the counter's calibrated
// rate, up to a bound of 2 ms of chains; a core already at speed is done
// after three sub-spans, about 60 microseconds at 3 GHz.
#include "platform/kernel.h"
#include "platform/processor.h"
#include "sysinfo/brisel_sys_info.h"

namespace sysinfo {
namespace {

using namespace platform;

// Additions in one sub-span: 20 µs at 3.3 GHz, 80 µs at 800 MHz.
constexpr DWORD kAdditionsPerSubSpan = 1u << 16;
// A core at speed gives this many sub-spans of about one figure.
constexpr int kFewestSubSpans = 3;
// A sub-span this much faster than the fastest before it shows the clock
// still rising; interrupts and preemptions only ever slow one down.
constexpr Extended kRisingFactor = 1.005L;
// The measurement ends after this many sub-spans in a row without a rise.
constexpr int kSettledSubSpans = 2;
// A fastest figure below this share of the counter's calibrated rate is
// taken for a core still waking from its power-saving clock, and the
// measurement goes on to its bound. The calibration's second of full load
// ran the core at a clock it reaches under load, and a constant-rate
// counter runs at the processor's nominal clock, which a working core
// reaches unless it is throttled.
constexpr Extended kWakingShare = 0.9L;
// At most this much time in chains: the hardware raises an idle core's
// clock within about a millisecond.
constexpr Extended kBoundNanoseconds = 2'000'000.0L;
// And at most this many sub-spans, should the chains answer far too fast.
constexpr int kMostSubSpans = 256;

// The processor's mask, where a 32-bit mask can name it.
DWORD_PTR MaskOf(DWORD processor) { return processor < 32 ? DWORD_PTR{1} << processor : 0; }

// Keeps the calling thread on the processor it runs on for its lifetime and
// gives it back the processors it had. Where the processor cannot be named
// in a mask, or the system refuses, the thread is left as it is: the
// fastest of several sub-spans still holds.
class PinnedToCurrentProcessor {
 public:
  PinnedToCurrentProcessor() : thread_(GetCurrentThread()) {
    const DWORD_PTR mask = MaskOf(GetCurrentProcessorNumber());
    if (mask != 0) previous_ = SetThreadAffinityMask(thread_, mask);
  }
  ~PinnedToCurrentProcessor() {
    if (previous_ != 0) SetThreadAffinityMask(thread_, previous_);
  }
  PinnedToCurrentProcessor(const PinnedToCurrentProcessor&) = delete;
  PinnedToCurrentProcessor& operator=(const PinnedToCurrentProcessor&) = delete;

 private:
  HANDLE thread_;
  DWORD_PTR previous_ = 0;
};

}  // namespace

Extended TBriselSysInfo::MeasureCoreClockMHz() const {
  // The counter's rate in MHz from the one-second calibration, 0 before it.
  const Extended counterMHz = static_cast<Extended>(CycleSpan_.Difference) / 1'000'000.0L;
  const PinnedToCurrentProcessor pinned;

  Extended fastest = 0;  // nanoseconds of the fastest sub-span, 0 for none yet
  Extended spent = 0;
  int taken = 0;
  int settled = 0;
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
    if (fastest == 0 || nanoseconds * kRisingFactor < fastest) {
      settled = 0;
    } else {
      ++settled;
    }
    if (fastest == 0 || nanoseconds < fastest) fastest = nanoseconds;
    const bool waking = counterMHz > 0 && megahertzOf(fastest) < counterMHz * kWakingShare;
    if (taken >= kFewestSubSpans && settled >= kSettledSubSpans && !waking) break;
  }
  return fastest > 0 ? megahertzOf(fastest) : 0;
}

Boolean TBriselSysInfo::CounterRunsAtConstantRate() const {
  if (CPUID(0x8000'0000u).eax < 0x8000'0007u) return false;
  return (CPUID(0x8000'0007u).edx & CPUID_FEATURE_INVARIANT_TSC) != 0;
}

}  // namespace sysinfo
