// How late this thread's timed sleeps wake, and so how much of a sleep to
// wait out on the clock.
//
// Sleep blocks until shortly before its deadline and spins the rest, so that
// it returns at the deadline and not whenever the thread is woken. Every
// microsecond of spin is processor time, while a margin shorter than the
// wake-up's lateness makes the sleep overshoot. The margin therefore follows
// the lateness the thread's wake-ups have shown of late: the largest of the
// last few plus a safety amount, never below a floor and never above the
// fixed margin that covers a scheduler tick. With nothing observed yet it is
// that fixed margin. A plain record, fed by its caller: Sleep keeps one per
// thread for the sleeps it takes in real time.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace platform::host {

class WakeLateness {
 public:
  static constexpr std::int64_t kFloorNanoseconds = 100'000;
  static constexpr std::int64_t kSafetyNanoseconds = 50'000;
  static constexpr std::int64_t kCeilingNanoseconds = 1'500'000;
  // The wake-ups remembered: the monitor's check sleeps four times a tick,
  // so these cover its last few seconds.
  static constexpr std::size_t kRecent = 32;

  // Records how long after the time asked for one wake-up came; an early
  // one (which the clock does not give) counts as on time.
  void Observe(std::int64_t latenessNanoseconds);

  // How long before its deadline the next sleep should wake.
  std::int64_t SpinMarginNanoseconds() const;

 private:
  std::array<std::int64_t, kRecent> recent_{};
  std::size_t held_ = 0;  // observations held, at most kRecent
  std::size_t next_ = 0;  // the slot the next observation takes
};

}  // namespace platform::host
