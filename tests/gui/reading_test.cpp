// The handlers' arithmetic: rounding a rate and the overflow-checked sum.
#include "app/reading.h"

#include <gtest/gtest.h>

#include <iomanip>
#include <limits>
#include <stdexcept>

namespace {

using sysinfo::Integer;

// Every rounding case of the monitor: the handlers' tests only show that the
// read-out, the calibration and the alarm go through this rounding.
struct RoundingCase {
  sysinfo::Extended megahertz;
  Integer rounded;
  const char* why;
};

constexpr RoundingCase kRoundingCases[] = {
    {450.5L, 450, "a half goes down to the even neighbour"},
    {451.5L, 452, "a half goes up to the even neighbour"},
    {0.5L, 0, "a half below one goes to zero"},
    {-450.5L, -450, "a negative half goes to the even neighbour too"},
    {-451.5L, -452, "a negative half goes to the even neighbour too"},
    {450.50001L, 451, "just above a half goes up"},
    {450.49999L, 450, "just below a half goes down"},
    {450.5L + 1e-15L, 451, "above a half by less than a double can hold: no narrowing on the way"},
    {451.0L, 451, "a whole number stays"},
    {43000.5L, 43000, "the top of the component's range"},
};

TEST(RoundReadingTest, RoundsToTheNearestWholeNumberHalvesToEven) {
  for (const RoundingCase& c : kRoundingCases) {
    EXPECT_EQ(RoundReading(c.megahertz), c.rounded) << std::setprecision(20) << c.megahertz << ": " << c.why;
  }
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
