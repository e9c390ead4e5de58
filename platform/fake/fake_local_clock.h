// A scriptable stand-in for the current local date and time.
#pragma once

#include "platform/local_clock.h"

namespace platform::fake {

class FakeLocalClock final : public LocalClock {
 public:
  // What every read gives: Saturday, 1 January 2000, 12:00:00.000 unless a
  // test sets another moment. It does not advance by itself.
  SYSTEMTIME now{2000, 1, 6, 1, 12, 0, 0, 0};

  int reads = 0;

  void GetLocalTime(SYSTEMTIME* time) override {
    ++reads;
    *time = now;
  }
};

}  // namespace platform::fake
