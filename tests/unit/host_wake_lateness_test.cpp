// How long Sleep spins before its deadline, from the lateness of the wake-ups
// it has seen.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdint>
#include <initializer_list>
#include <limits>
#include <string>
#include <vector>

#include "platform/host/kernel/wake_lateness.h"

namespace {

using platform::host::WakeLateness;

// Latenesses and margins are in nanoseconds, so 4'000 * kMicrosecond below is 4 ms.
constexpr std::int64_t kMicrosecond = 1'000;
// Read from the class so that the expected margins follow its tuning. The rows still assume that
// 22 µs plus kSafety stays within kFloor, and that 130 µs and 800 µs plus kSafety lie between
// kFloor and kCeiling.
constexpr std::int64_t kFloor = WakeLateness::kFloorNanoseconds;
constexpr std::int64_t kSafety = WakeLateness::kSafetyNanoseconds;
constexpr std::int64_t kCeiling = WakeLateness::kCeilingNanoseconds;

// Runs of wake-ups, each run `count` wake-ups `lateness` late.
struct Run {
  std::size_t count;
  std::int64_t lateness;
};
std::vector<std::int64_t> Runs(std::initializer_list<Run> runs) {
  std::vector<std::int64_t> sequence;
  // Appends in the order given, oldest wake-up first; the order decides what has left the record
  // by the end.
  for (const Run& run : runs) sequence.insert(sequence.end(), run.count, run.lateness);
  return sequence;
}

struct Case {
  // Also the test's name once cleaned up below, so two rows may not differ only in punctuation.
  std::string what;
  std::vector<std::int64_t> lateness;
  // The margin after the last wake-up; those in between are not checked.
  std::int64_t expectedMargin;
};

class WakeLatenessTest : public ::testing::TestWithParam<Case> {};

// The record Sleep keeps in real time, as it keeps it.
TEST_P(WakeLatenessTest, TheMarginCoversTheLatestRecentWakeUpWithinItsBounds) {
  // A fresh record for each row; with an empty list the margin is asked before anything is
  // observed.
  WakeLateness model = platform::host::RealTimeRecord();
  for (const std::int64_t lateness : GetParam().lateness) model.Observe(lateness);
  EXPECT_EQ(model.SpinMarginNanoseconds(), GetParam().expectedMargin);
}

// The outlier rows sit on both sides of this length: followed by kRecent - 1 typical wake-ups the
// outlier is still among the last kRecent, followed by kRecent it is not. The rows starting with
// kRecent + 5 repeat this after older entries have already been displaced.
constexpr std::size_t kRecent = WakeLateness::kRecent;
constexpr std::int64_t kOutlier = 800 * kMicrosecond;
constexpr std::int64_t kTypical = 20 * kMicrosecond;

// The extreme rows guard the arithmetic: adding kSafety to the largest int64 would overflow, so
// the lateness has to be bounded first. The row just below the ceiling comes to kCeiling - 1, one
// short of the cap.
INSTANTIATE_TEST_SUITE_P(
    Sequences, WakeLatenessTest,
    ::testing::Values(
        Case{"nothing seen yet: the full margin", {}, kCeiling},
        Case{"on time", {0}, kFloor},
        Case{"prompt real-time wake-ups stay at the floor", {9 * kMicrosecond, 22 * kMicrosecond, 6 * kMicrosecond},
             kFloor},
        Case{"the latest of them counts, not the last", {60 * kMicrosecond, 130 * kMicrosecond, 70 * kMicrosecond},
             130 * kMicrosecond + kSafety},
        Case{"early counts as on time", {-5'000 * kMicrosecond}, kFloor},
        Case{"a time slice late: the full margin", {20 * kMicrosecond, 4'000 * kMicrosecond}, kCeiling},
        Case{"just below the ceiling", {kCeiling - kSafety - 1}, kCeiling - 1},
        Case{"the largest lateness the clock can tell", {std::numeric_limits<std::int64_t>::max()}, kCeiling},
        Case{"the most negative", {std::numeric_limits<std::int64_t>::min()}, kFloor},
        Case{"an outlier is still remembered", Runs({{1, kOutlier}, {kRecent - 1, kTypical}}), kOutlier + kSafety},
        Case{"an outlier is forgotten after enough wake-ups", Runs({{1, kOutlier}, {kRecent, kTypical}}), kFloor},
        Case{"once the record is full, still remembered",
             Runs({{kRecent + 5, kTypical}, {1, kOutlier}, {kRecent - 1, kTypical}}), kOutlier + kSafety},
        Case{"once the record is full, forgotten in turn",
             Runs({{kRecent + 5, kTypical}, {1, kOutlier}, {kRecent, kTypical}}), kFloor}),
    [](const ::testing::TestParamInfo<Case>& c) {
      std::string name;
      // GoogleTest takes only ASCII letters, digits and underscores here, so "on time" becomes
      // on_time. The cast keeps isalnum defined for negative char values.
      for (const char letter : c.param.what) name += std::isalnum(static_cast<unsigned char>(letter)) ? letter : '_';
      return name;
    });

}  // namespace

namespace {

// The time-shared record: 99 in 100 of the last 256 wake-ups (the latest
// few left out), trusted after 16.
struct ShareCase {
  std::string what;
  std::vector<std::int64_t> lateness;
  std::int64_t expectedMargin;
};

class WakeLatenessShareTest : public ::testing::TestWithParam<ShareCase> {};

// The record Sleep keeps time-shared, as it keeps it.
TEST_P(WakeLatenessShareTest, TheMarginCoversAllButTheLatestHundredthOfALongWindow) {
  WakeLateness model = platform::host::TimeSharedRecord();
  for (const std::int64_t lateness : GetParam().lateness) model.Observe(lateness);
  EXPECT_EQ(model.SpinMarginNanoseconds(), GetParam().expectedMargin);
}

constexpr std::int64_t kLate = 800 * kMicrosecond;
// With kSafety added this must not fall below kFloor, or the rows expecting kUsual + kSafety would
// get the floor instead.
constexpr std::int64_t kUsual = 120 * kMicrosecond;

// One late wake-up in 21 is left out although a hundredth of 21 is less than one. In a full window
// of 256 a hundredth is 2.56, so six late ones (2.3 percent) are too many to leave out and set the
// margin; 256 usual ones after them push all six out.
INSTANTIATE_TEST_SUITE_P(
    Sequences, WakeLatenessShareTest,
    ::testing::Values(
        ShareCase{"too few seen: the full margin", Runs({{15, kUsual}}), kCeiling},
        ShareCase{"trusted from the sixteenth", Runs({{16, kUsual}}), kUsual + kSafety},
        ShareCase{"prompt wake-ups stay at the floor", Runs({{40, 10 * kMicrosecond}}), kFloor},
        ShareCase{"one late wake-up among the first few is left out", Runs({{1, kLate}, {20, kUsual}}),
                  kUsual + kSafety},
        ShareCase{"one late wake-up in a full window is left out", Runs({{1, kLate}, {255, kUsual}}),
                  kUsual + kSafety},
        ShareCase{"two in a hundred late count", Runs({{6, kLate}, {250, kUsual}}), kLate + kSafety},
        ShareCase{"late ones pass out of the window", Runs({{6, kLate}, {256, kUsual}}), kUsual + kSafety},
        ShareCase{"a time slice late, often: the full margin", Runs({{10, 4'000 * kMicrosecond}, {100, kUsual}}),
                  kCeiling}),
    [](const ::testing::TestParamInfo<ShareCase>& c) {
      std::string name;
      for (const char letter : c.param.what) name += std::isalnum(static_cast<unsigned char>(letter)) ? letter : '_';
      return name;
    });

}  // namespace
