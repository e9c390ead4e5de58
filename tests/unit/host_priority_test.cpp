// The highest real-time priority a thread may ask for, from its right to any
// priority and its RLIMIT_RTPRIO allowance.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include "platform/host/kernel/priority_model.h"

namespace {

using platform::host::HighestFifoPriorityAllowed;

// Each row goes through the function on its own. The right decides first, so a privileged caller
// gets 99 even with an allowance of 0; without it the smaller of allowance and maximum wins, as
// 150 gives 99. A maximum of 0 or -1 yields 0.
TEST(HostHighestFifoPriority, IsTheMaximumWithTheRightElseTheAllowanceCappedAtTheMaximum) {
  struct Case {
    const char* what;
    bool privileged;
    rlim_t softLimit;
    int maxPriority;
    int expected;
  };
  const Case cases[] = {
      {"privileged, no allowance", true, 0, 99, 99},
      {"privileged, small allowance", true, 50, 99, 99},
      {"no allowance: no real time", false, 0, 99, 0},
      {"the lowest allowance", false, 1, 99, 1},
      {"an allowance below the maximum", false, 50, 99, 50},
      {"an allowance one below the maximum", false, 98, 99, 98},
      {"an allowance of the maximum", false, 99, 99, 99},
      {"an allowance above the maximum", false, 150, 99, 99},
      {"an unlimited allowance", false, RLIM_INFINITY, 99, 99},
      {"a system without real-time priorities", true, RLIM_INFINITY, 0, 0},
      {"the maximum unknown (error answer)", false, 50, -1, 0},
  };
  for (const Case& c : cases) {
    // The row's text is streamed into the message because the loop goes on past a mismatch.
    EXPECT_EQ(HighestFifoPriorityAllowed(c.privileged, c.softLimit, c.maxPriority), c.expected) << c.what;
  }
}

}  // namespace
