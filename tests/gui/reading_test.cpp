// The handlers' arithmetic: rounding a rate and the overflow-checked sum.
#include "app/reading.h"

#include <gtest/gtest.h>

#include <limits>
#include <stdexcept>

namespace {

using sysinfo::Integer;

TEST(RoundReadingTest, HalvesGoToTheEvenNeighbour) {
  EXPECT_EQ(RoundReading(450.5L), 450);
  EXPECT_EQ(RoundReading(451.5L), 452);
  EXPECT_EQ(RoundReading(-450.5L), -450);
  EXPECT_EQ(RoundReading(450.50001L), 451);
  EXPECT_EQ(RoundReading(450.49999L), 450);
}

TEST(CheckedAddTest, SumsThatLeaveThe32BitRangeRaiseAnOverflowError) {
  constexpr Integer kMax = std::numeric_limits<Integer>::max();
  constexpr Integer kMin = std::numeric_limits<Integer>::min();
  EXPECT_EQ(CheckedAdd(kMax - 1, 1), kMax);
  EXPECT_EQ(CheckedAdd(kMin, -0), kMin);
  EXPECT_THROW(CheckedAdd(kMax, 1), std::overflow_error);
  EXPECT_THROW(CheckedAdd(kMin, -1), std::overflow_error);
}

}  // namespace
