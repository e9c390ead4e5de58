// How late this thread's timed sleeps wake, and so how much of a sleep to
// wait out on the clock.
//
// Sleep blocks until shortly before its deadline and spins the rest, so that
// it returns at the deadline and not whenever the thread is woken. Every
// microsecond of spin is processor time, while a margin shorter than the
// wake-up's lateness makes the sleep overshoot. The margin therefore follows
// the lateness the thread's wake-ups have shown of late: a high share of the
// last few (by default the largest of the last 32) plus a safety amount,
// never below a floor and never above the fixed margin that covers a
// scheduler tick. Until it has seen enough wake-ups it is that fixed margin.
// A plain record, fed by its caller: Sleep keeps one per thread for the
// sleeps it takes in real time and one for those it takes time-shared.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace platform::host {

class WakeLateness {
 public:
  static constexpr std::int64_t kFloorNanoseconds = 100'000;
  static constexpr std::int64_t kSafetyNanoseconds = 50'000;
  static constexpr std::int64_t kCeilingNanoseconds = 1'500'000;
  // The wake-ups remembered by default: the monitor's check sleeps four
  // times a tick, so these cover its last few seconds.
  static constexpr std::size_t kRecent = 32;

  // The margin covers the `share` (0 to 1) of the last `window` wake-ups that
  // came soonest, once it has seen `trusted` of them; the default is the
  // largest of the last 32, trusted from the first.
  explicit WakeLateness(std::size_t window = kRecent, double share = 1.0, std::size_t trusted = 1);

  // Records how long after the time asked for one wake-up came; an early
  // one (which the clock does not give) counts as on time.
  void Observe(std::int64_t latenessNanoseconds);

  // How long before its deadline the next sleep should wake.
  std::int64_t SpinMarginNanoseconds() const;

 private:
  std::vector<std::int64_t> recent_;
  double share_;
  std::size_t trusted_;
  std::size_t held_ = 0;  // observations held, at most the window
  std::size_t next_ = 0;  // the slot the next observation takes
};

// The records Sleep keeps for each thread. In real time, where wake-ups come
// within a steady tenth of a millisecond or so: the largest of the last 32,
// trusted from the first. Time-shared, where a few wake-ups in a thousand
// come hundreds of microseconds to milliseconds later than the latest of
// the 32 before them: 99 in 100 of the last 256 (about a minute of the
// monitor's ticks), trusted after 16.
WakeLateness RealTimeRecord();
WakeLateness TimeSharedRecord();

}  // namespace platform::host
