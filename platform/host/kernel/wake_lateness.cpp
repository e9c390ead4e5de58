#include "platform/host/kernel/wake_lateness.h"

#include <algorithm>

namespace platform::host {

void WakeLateness::Observe(std::int64_t latenessNanoseconds) {
  // Anything at the ceiling already asks for all of it; clamping keeps the
  // sum with the safety amount far from overflow.
  recent_[next_] = std::clamp<std::int64_t>(latenessNanoseconds, 0, kCeilingNanoseconds);
  next_ = (next_ + 1) % kRecent;
  if (held_ < kRecent) ++held_;
}

std::int64_t WakeLateness::SpinMarginNanoseconds() const {
  if (held_ == 0) return kCeilingNanoseconds;
  const std::int64_t latest = *std::max_element(recent_.begin(), recent_.begin() + static_cast<std::ptrdiff_t>(held_));
  return std::clamp(latest + kSafetyNanoseconds, kFloorNanoseconds, kCeilingNanoseconds);
}

}  // namespace platform::host
