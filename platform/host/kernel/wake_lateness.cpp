#include "platform/host/kernel/wake_lateness.h"

#include <algorithm>
#include <cmath>

namespace platform::host {

WakeLateness::WakeLateness(std::size_t window, double share, std::size_t trusted)
    : recent_(std::max<std::size_t>(window, 1), 0),
      share_(std::clamp(share, 0.0, 1.0)),
      trusted_(std::clamp<std::size_t>(trusted, 1, recent_.size())) {}

void WakeLateness::Observe(std::int64_t latenessNanoseconds) {
  // Anything at the ceiling already asks for all of it; clamping keeps the
  // sum with the safety amount far from overflow.
  recent_[next_] = std::clamp<std::int64_t>(latenessNanoseconds, 0, kCeilingNanoseconds);
  next_ = (next_ + 1) % recent_.size();
  if (held_ < recent_.size()) ++held_;
}

std::int64_t WakeLateness::SpinMarginNanoseconds() const {
  if (held_ < trusted_) return kCeilingNanoseconds;
  // The wake-up at the share's rank among those held, counted from the
  // soonest and rounded down, so that below the share 1 (the latest of them)
  // the latest is left out however few are held: one late wake-up, say the
  // thread's first, does not hold the margin at the ceiling for a whole
  // window.
  std::vector<std::int64_t> held(recent_.begin(), recent_.begin() + static_cast<std::ptrdiff_t>(held_));
  const auto rank = static_cast<std::size_t>(std::floor(share_ * static_cast<double>(held_)));
  const std::size_t index = std::clamp<std::size_t>(rank, 1, held_) - 1;
  std::nth_element(held.begin(), held.begin() + static_cast<std::ptrdiff_t>(index), held.end());
  return std::clamp(held[index] + kSafetyNanoseconds, kFloorNanoseconds, kCeilingNanoseconds);
}

WakeLateness RealTimeRecord() { return WakeLateness(); }
WakeLateness TimeSharedRecord() { return WakeLateness(256, 0.99, 16); }

}  // namespace platform::host
