// Uptime and last start against a scripted time-stamp counter and local clock.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <ostream>
#include <string>

#include "platform/runtime/date_time.h"
#include "platform/fake/fake_machine.h"
#include "platform/runtime/format.h"
#include "sysinfo/brisel_sys_info.h"

namespace {

using platform::EncodeDate;
using platform::EncodeTime;
using sysinfo::TBriselSysInfo;

constexpr long double kTicksPerSecond = 300'000'000.0L;

// A machine whose counter reads `stamp` when the component first asks for
// it (at virtual time 0, when the snapshot starts) and then runs at 300 MHz;
// the local time is 5 March 2024, 12:00:00 unless a test moves it.
class UptimeTest : public ::testing::Test {
 protected:
  UptimeTest() {
    machine.regional.settings[platform::LOCALE_SSHORTDATE] = "dd.MM.yyyy";
    machine.regional.settings[platform::LOCALE_STIMEFORMAT] = "HH:mm:ss";
    machine.clock.now = {2024, 3, 2, 5, 12, 0, 0, 0};
    machine.processor.stampsPerSecond = kTicksPerSecond;
  }

  // Constructing the component runs the snapshot, whose first step is the uptime.
  TBriselSysInfo StartedAt(std::uint64_t stamp) {
    machine.kernel.nowNanoseconds = 0;
    machine.processor.stampAtStart = stamp;
    return TBriselSysInfo(nullptr);
  }

  platform::fake::FakeMachine machine;
};

TEST_F(UptimeTest, TheTickRateIsCalibratedExactly) {
  TBriselSysInfo component = StartedAt(0);
  EXPECT_EQ(component.MeasureTickRate(1), kTicksPerSecond);
}

TEST_F(UptimeTest, AStampOfSixtyBillionAtThreeHundredMegahertzIsTwoHundredSeconds) {
  const TBriselSysInfo component = StartedAt(60'000'000'000);
  EXPECT_EQ(component.cmpBootTime(), "3 Minutes, 20 Seconds.");
  EXPECT_EQ(component.cmpLastBoot(), "05.03.2024 11:56:40");
  EXPECT_EQ(machine.clock.reads, 1);
}

// A local clock that runs with the fake kernel's virtual time: at virtual
// time 0 it shows the scripted moment, and it goes on from there (within the
// hour), so a test sees when the clock was read. Installed in place of the
// scripted clock for its lifetime.
class RunningClock final : public platform::LocalClock {
 public:
  explicit RunningClock(platform::fake::FakeMachine& machine)
      : machine_(machine), previous_(platform::CurrentMachine().clock) {
    platform::CurrentMachine().clock = this;
  }
  ~RunningClock() override { platform::CurrentMachine().clock = previous_; }
  RunningClock(const RunningClock&) = delete;
  RunningClock& operator=(const RunningClock&) = delete;

  void GetLocalTime(platform::SYSTEMTIME* time) override {
    *time = machine_.clock.now;
    std::int64_t ms = machine_.kernel.nowNanoseconds / 1'000'000 + time->wMilliseconds +
                      1'000 * (time->wSecond + 60 * time->wMinute);
    time->wMilliseconds = static_cast<platform::WORD>(ms % 1'000);
    ms /= 1'000;
    time->wSecond = static_cast<platform::WORD>(ms % 60);
    time->wMinute = static_cast<platform::WORD>(ms / 60);
  }

 private:
  platform::fake::FakeMachine& machine_;
  platform::LocalClock* previous_;
};

TEST_F(UptimeTest, TheLocalTimeIsReadWithTheCounterNotAfterTheCalibration) {
  RunningClock running(machine);
  // Read a second later, after the calibration, the last start would be 11:56:41.
  const TBriselSysInfo component = StartedAt(60'000'000'000);
  EXPECT_GE(machine.kernel.nowNanoseconds, 1'000'000'000) << "the calibration takes a second";
  EXPECT_EQ(component.cmpLastBoot(), "05.03.2024 11:56:40");
}

TEST_F(UptimeTest, ComputeUptimeGivesSecondsAndTheLastStartAsADateTime) {
  TBriselSysInfo component = StartedAt(0);
  machine.kernel.nowNanoseconds = 0;
  machine.processor.stampAtStart = 60'000'000'000;
  double lastStart = 0;
  EXPECT_EQ(component.ComputeUptime(lastStart), 200.0);
  const double now = EncodeDate(2024, 3, 5) + EncodeTime(12, 0, 0, 0);
  EXPECT_NEAR(lastStart, now - 200.0 / 86'400, 1e-9);
  EXPECT_EQ(platform::DateTimeToStr(lastStart), "05.03.2024 11:56:40");
}

TEST_F(UptimeTest, TheLastStartIsFormedInExtendedAndRoundedOnceToADouble) {
  // About 100,025 s of uptime, where steps in double precision (the factor
  // 1/86,400 or the subtraction) give a neighbouring double.
  constexpr std::int64_t kStamp = 30'007'435'554'812;
  TBriselSysInfo component = StartedAt(0);
  machine.kernel.nowNanoseconds = 0;
  machine.processor.stampAtStart = kStamp;
  double lastStart = 0;
  const double uptime = component.ComputeUptime(lastStart);
  ASSERT_EQ(uptime, static_cast<double>(static_cast<long double>(kStamp) / kTicksPerSecond));

  const double now = EncodeDate(2024, 3, 5) + EncodeTime(12, 0, 0, 0);
  const auto days = static_cast<double>(static_cast<long double>(uptime) * (1.0L / 86'400.0L));
  const auto expected = static_cast<double>(static_cast<long double>(now) - static_cast<long double>(days));
  EXPECT_EQ(lastStart, expected);
  EXPECT_NE(expected, now - uptime * (1.0 / 86'400.0)) << "the case no longer tells the precisions apart";
  EXPECT_NE(expected, now - days) << "the case no longer tells the precisions apart";
}

TEST_F(UptimeTest, TheUptimeIsTheExtendedQuotientRoundedOnceToADouble) {
  // Here a division in double precision would give the neighbouring double.
  constexpr std::int64_t kStamp = 1'000'009'576;
  const auto expected = static_cast<double>(static_cast<long double>(kStamp) / kTicksPerSecond);
  ASSERT_NE(expected, static_cast<double>(kStamp) / 300'000'000.0);
  TBriselSysInfo component = StartedAt(0);
  machine.kernel.nowNanoseconds = 0;
  machine.processor.stampAtStart = kStamp;
  double lastStart = 0;
  EXPECT_EQ(component.ComputeUptime(lastStart), expected);
}

struct RoundingCase {
  long double seconds;
  const char* text;
  friend void PrintTo(const RoundingCase& c, std::ostream* os) { *os << static_cast<double>(c.seconds) << " s"; }
};

class UptimeRoundingTest : public UptimeTest, public ::testing::WithParamInterface<RoundingCase> {};

TEST_P(UptimeRoundingTest, TheUptimeIsRoundedToWholeSecondsHalvesToEven) {
  const auto stamp = static_cast<std::uint64_t>(GetParam().seconds * kTicksPerSecond);
  EXPECT_EQ(StartedAt(stamp).cmpBootTime(), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(Uptimes, UptimeRoundingTest,
                         ::testing::Values(RoundingCase{0, "0 Seconds."}, RoundingCase{0.5L, "0 Seconds."},
                                           RoundingCase{1.5L, "2 Seconds."}, RoundingCase{2.5L, "2 Seconds."},
                                           RoundingCase{3.5L, "4 Seconds."},
                                           RoundingCase{3'599.5L, "1 Hour, 0 Minutes, 0 Seconds."},
                                           RoundingCase{90'061.25L, "1 Day, 1 Hour, 1 Minute, 1 Second."}));

TEST_F(UptimeTest, ALastStartAtMidnightShowsTheDateAlone) {
  machine.clock.now = {2024, 3, 2, 5, 0, 3, 20, 0};
  EXPECT_EQ(StartedAt(60'000'000'000).cmpLastBoot(), "05.03.2024");
}

TEST_F(UptimeTest, ALastStartOnAnEarlierDayShowsThatDay) {
  machine.clock.now = {2024, 3, 1, 4, 0, 1, 0, 0};  // Monday, 00:01:00
  const TBriselSysInfo component = StartedAt(60'000'000'000);
  EXPECT_EQ(component.cmpLastBoot(), "03.03.2024 23:57:40");
}

TEST_F(UptimeTest, TheTextsKeepTheirValuesWhileTheMachineRunsOn) {
  const TBriselSysInfo component = StartedAt(60'000'000'000);
  machine.kernel.nowNanoseconds += 600'000'000'000;
  machine.clock.now.wMinute = 10;
  EXPECT_EQ(component.cmpBootTime(), "3 Minutes, 20 Seconds.");
  EXPECT_EQ(component.cmpLastBoot(), "05.03.2024 11:56:40");
}

// No rate to divide by: no high-resolution counter, or no time-stamp counter.
struct NoRateCase {
  const char* name;
  void (*script)(platform::fake::FakeMachine&);
  friend void PrintTo(const NoRateCase& c, std::ostream* os) { *os << c.name; }
};

class UptimeWithoutARateTest : public UptimeTest, public ::testing::WithParamInterface<NoRateCase> {};

TEST_P(UptimeWithoutARateTest, LeavesBothTextsEmptyAndTheSnapshotGoesOn) {
  GetParam().script(machine);
  const TBriselSysInfo component = StartedAt(60'000'000'000);
  EXPECT_EQ(component.cmpBootTime(), "");
  EXPECT_EQ(component.cmpLastBoot(), "");
  // The steps after it ran: drive C is selected.
  EXPECT_EQ(component.dskSign(), 'C');

  TBriselSysInfo again = StartedAt(60'000'000'000);
  double lastStart = 0;
  EXPECT_TRUE(std::isnan(again.ComputeUptime(lastStart)));
  EXPECT_TRUE(std::isnan(lastStart));
}

INSTANTIATE_TEST_SUITE_P(
    NoRate, UptimeWithoutARateTest,
    ::testing::Values(NoRateCase{"NoHighResolutionCounter", [](auto& m) { m.kernel.counterFrequency = 0; }},
                      NoRateCase{"NoTimeStampCounter", [](auto& m) { m.processor.hasTimeStampCounter = false; }}),
    [](const ::testing::TestParamInfo<NoRateCase>& c) { return std::string(c.param.name); });

TEST_F(UptimeTest, ALastStartBeforeTheCalendarLeavesOnlyItsTextEmpty) {
  // At 3 ticks a second the counter's top reads as about 97 billion years.
  machine.processor.stampsPerSecond = 3;
  const TBriselSysInfo component = StartedAt(0x7FFF'FFFF'FFFF'FFF0ull);
  EXPECT_EQ(component.cmpBootTime().substr(0, 21), "973570370 Centuries, ");
  EXPECT_EQ(component.cmpLastBoot(), "");
}

TEST_F(UptimeTest, ACounterPastTheSignedRangeReadsAsANegativeUptime) {
  // The stamp is taken as a signed 64-bit count: 2^64 - 200 s worth of ticks is -200 s.
  const TBriselSysInfo component = StartedAt(~std::uint64_t{0} - 60'000'000'000 + 1);
  EXPECT_EQ(component.cmpBootTime(), "-3 Minutes, 20 Seconds.");
  EXPECT_EQ(component.cmpLastBoot(), "05.03.2024 12:03:20");
}

}  // namespace
