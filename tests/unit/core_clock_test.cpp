// The core-clock measurement against scripted cores: steady, waking from a
// power-saving clock, throttled, preempted, migrated, without a counter.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "sysinfo/brisel_sys_info.h"
#include "tests/unit/nominal_counter_machine.h"

namespace sysinfo {
void PrintTo(TCoreClockState state, std::ostream* out) {
  constexpr const char* kNames[] = {"Settled", "Rising", "NotMeasurableNow", "Unmeasurable", "ProcessorUnavailable"};
  *out << kNames[static_cast<int>(state)];
}
}  // namespace sysinfo

namespace {

using platform::DWORD;
using sysinfo::Extended;
using sysinfo::TBriselSysInfo;
using velmar::testing::NominalCounterMachine;

class CoreClockTest : public ::testing::Test {
 protected:

  // Measures once and tells how many chains it ran and how much virtual
  // time it took.
  Extended Measure() {
    const std::size_t chainsBefore = machine.processor.chainProcessors.size();
    const std::int64_t before = machine.kernel.nowNanoseconds;
    const Extended megahertz = component.MeasureCoreClockMHz();
    chains = machine.processor.chainProcessors.size() - chainsBefore;
    nanoseconds = machine.kernel.nowNanoseconds - before;
    return megahertz;
  }

  NominalCounterMachine machine;
  TBriselSysInfo component{nullptr};
  std::size_t chains = 0;
  std::int64_t nanoseconds = 0;
};

TEST_F(CoreClockTest, FirstReadingLearnsTheClockAndLaterOnesAtSpeedTakeThreeShortSubSpans) {
  machine.processor.coreClockMHz = 3'100.0L;
  // The processor's first reading, at speed, ends once its fastest has
  // stood for 350 µs of chains: under half a millisecond.
  EXPECT_NEAR(static_cast<double>(Measure()), 3'100.0, 1e-6);
  EXPECT_GE(nanoseconds, 350'000);
  EXPECT_LE(nanoseconds, 500'000);
  // Three sub-spans of 65,536 cycles: about 63 µs in all.
  EXPECT_NEAR(static_cast<double>(Measure()), 3'100.0, 1e-6);
  EXPECT_EQ(chains, 3u);
  EXPECT_LT(nanoseconds, 100'000);
}

TEST_F(CoreClockTest, CounterRateIsNotTheCoreClock) {
  machine.processor.coreClockMHz = 3'250.0L;
  EXPECT_NEAR(static_cast<double>(Measure()), 3'250.0, 1e-6);
  EXPECT_NEAR(static_cast<double>(component.cpuSpeed()), 2'400.0, 1e-6);
}

// The core's clock over virtual time, for the cases that change it mid-run.
struct ScriptedCore {
  const char* name;
  std::function<long double(std::int64_t sinceStart)> clock;
  double expected;    // the reading, MHz
  double tolerance;   // MHz
  std::size_t mostChains;
};

void PrintTo(const ScriptedCore& core, std::ostream* out) { *out << core.name; }

class ScriptedCoreTest : public CoreClockTest, public ::testing::WithParamInterface<ScriptedCore> {};

// Each reading wakes the core afresh: the script's time starts again at each.
TEST_P(ScriptedCoreTest, ReadingIsTheClockTheCoreReachesUnderLoad) {
  std::int64_t start = 0;
  machine.processor.coreClock = [&](DWORD, std::int64_t now) { return GetParam().clock(now - start); };
  start = machine.kernel.nowNanoseconds;
  EXPECT_NEAR(static_cast<double>(Measure()), GetParam().expected, GetParam().tolerance) << "first reading";
  start = machine.kernel.nowNanoseconds;
  EXPECT_NEAR(static_cast<double>(Measure()), GetParam().expected, GetParam().tolerance) << "second reading";
  EXPECT_LE(chains, GetParam().mostChains);
}

long double Ramp(std::int64_t t, long double from, long double to, std::int64_t over) {
  if (t >= over) return to;
  return from + (to - from) * static_cast<long double>(t) / static_cast<long double>(over);
}

INSTANTIATE_TEST_SUITE_P(
    Cores, ScriptedCoreTest,
    ::testing::Values(
        // Woken from 800 MHz, the clock climbs to 3,000 MHz over 400 µs: the
        // measurement follows it up and stops soon after it levels.
        ScriptedCore{"RampingFromIdle", [](std::int64_t since) { return Ramp(since, 800, 3'000, 400'000); }, 3'000, 1, 16},
        // Climbs in two steps of 250 µs each: every rise starts the first
        // reading's wait for a standing fastest afresh.
        ScriptedCore{"ClimbingInTwoSteps",
                     [](std::int64_t since) { return since < 250'000 ? 800.0L : since < 500'000 ? 2'000.0L : 3'000.0L; },
                     3'000, 1e-6, 20},
        // Stays at its idle clock for 300 µs, then jumps: the measurement
        // waits for it, as the fastest is below what the processor reached.
        ScriptedCore{"SteppingUpAfterAPause", [](std::int64_t since) { return since < 300'000 ? 800.0L : 2'900.0L; }, 2'900,
                     1e-6, 16},
        // Runs 300 µs at an intermediate clock, 80 % of its full one, that
        // three sub-spans agree on; only the clock reached before tells.
        ScriptedCore{"PausingAtAnIntermediateClock",
                     [](std::int64_t since) { return since < 300'000 ? 2'596.0L : 3'246.0L; }, 3'246, 1e-6, 20},
        // Throttled to 1,200 MHz after the first sub-span (22 µs): the
        // reading is the clock the core reached, not the one it fell to.
        ScriptedCore{"ThrottledMidRun", [](std::int64_t since) { return since < 25'000 ? 3'000.0L : 1'200.0L; }, 3'000, 1e-6,
                     40},
        // A machine throttled for good shows its throttled clock, and once
        // its first reading has learnt it, in three sub-spans.
        ScriptedCore{"ThrottledThroughout", [](std::int64_t) { return 800.0L; }, 800, 1e-6, 3}),
    [](const ::testing::TestParamInfo<ScriptedCore>& core) { return std::string(core.param.name); });

TEST_F(CoreClockTest, LaterReadingShowsAThrottledClockAndTheNextIsShortAgain) {
  machine.processor.coreClockMHz = 3'000.0L;
  EXPECT_NEAR(static_cast<double>(Measure()), 3'000.0, 1e-6);
  machine.processor.coreClockMHz = 1'200.0L;
  // Below the clock reached before: it waits out the bound for it.
  EXPECT_NEAR(static_cast<double>(Measure()), 1'200.0, 1e-6);
  EXPECT_GE(nanoseconds, 2'000'000);
  EXPECT_NEAR(static_cast<double>(Measure()), 1'200.0, 1e-6);
  EXPECT_EQ(chains, 3u);
  // Back at speed, it is short at once.
  machine.processor.coreClockMHz = 3'000.0L;
  EXPECT_NEAR(static_cast<double>(Measure()), 3'000.0, 1e-6);
  EXPECT_EQ(chains, 3u);
}

TEST_F(CoreClockTest, EachProcessorKeepsTheClockItReached) {
  machine.kernel.processAffinityMask = 0b11;
  machine.kernel.threadAffinityMask = 0b11;
  machine.processor.coreClock = [](DWORD processor, std::int64_t) { return processor == 0 ? 3'000.0L : 2'000.0L; };
  EXPECT_NEAR(static_cast<double>(Measure()), 3'000.0, 1e-6);
  machine.kernel.currentProcessor = 1;
  EXPECT_NEAR(static_cast<double>(Measure()), 2'000.0, 1e-6);
  EXPECT_GE(nanoseconds, 350'000) << "processor 1's first reading";
  machine.kernel.currentProcessor = 0;
  EXPECT_NEAR(static_cast<double>(Measure()), 3'000.0, 1e-6);
  EXPECT_EQ(chains, 3u);
}

TEST_F(CoreClockTest, AnotherMachineLearnsItsOwnClock) {
  machine.processor.coreClockMHz = 3'000.0L;
  Measure();
  {
    NominalCounterMachine other;
    other.processor.coreClockMHz = 3'000.0L;
    const std::int64_t before = other.kernel.nowNanoseconds;
    EXPECT_NEAR(static_cast<double>(component.MeasureCoreClockMHz()), 3'000.0, 1e-6);
    EXPECT_GE(other.kernel.nowNanoseconds - before, 350'000) << "a first reading";
  }
}

TEST_F(CoreClockTest, PreemptedSubSpansDoNotLowerTheReading) {
  machine.processor.coreClockMHz = 3'000.0L;
  const int first = static_cast<int>(machine.processor.chainProcessors.size());
  // Three sub-spans in four lose 15 µs to another thread: every fourth
  // shows the clock.
  machine.processor.preemption = [first](int chain) { return (chain - first) % 4 == 3 ? 0 : 15'000; };
  EXPECT_NEAR(static_cast<double>(Measure()), 3'000.0, 1e-6);
}

// The stopping rule: when a reading has seen enough, against the clock the
// processor reached before.
class CoreClockStoppingRule : public CoreClockTest {
 protected:
  // The processor's clock from the reading's start on, by `clock`.
  void Script(std::function<long double(std::int64_t sinceStart)> clock) {
    const std::int64_t start = machine.kernel.nowNanoseconds;
    machine.processor.coreClock = [start, clock = std::move(clock)](DWORD, std::int64_t now) { return clock(now - start); };
  }
};

// A clock learnt while throttled rises again with a faster reading: a core
// that then pauses at an intermediate clock is waited for, as it was before
// it was throttled.
TEST_F(CoreClockStoppingRule, TheLearntClockRisesAgainOnceTheCoreIsBackAtSpeed) {
  machine.processor.coreClockMHz = 3'000.0L;
  Measure();
  machine.processor.coreClockMHz = 1'200.0L;
  EXPECT_NEAR(static_cast<double>(Measure()), 1'200.0, 1e-6) << "throttled";
  machine.processor.coreClockMHz = 3'000.0L;
  EXPECT_NEAR(static_cast<double>(Measure()), 3'000.0, 1e-6) << "back at speed";
  Script([](std::int64_t since) { return since < 300'000 ? 2'400.0L : 3'000.0L; });
  EXPECT_NEAR(static_cast<double>(Measure()), 3'000.0, 1e-6) << "an intermediate clock taken for the full one";
}

// The clock a core reaches wanders with the machine's load from one reading
// to the next. A reading within 2 % of the lowest clock the processor
// settled at since its clock last rose by more than 5 % is short; one below
// that, or below a clock that rose out of the band, waits out the bound.
struct WanderingClock {
  const char* name;
  std::vector<long double> settledBefore;  // MHz, one steady reading each
  long double now;                         // MHz
  bool waitsOutTheBound;
};

void PrintTo(const WanderingClock& clock, std::ostream* out) { *out << clock.name; }

class WanderingClockTest : public CoreClockStoppingRule, public ::testing::WithParamInterface<WanderingClock> {};

TEST_P(WanderingClockTest, ReadingWaitsOnlyBelowTheBandTheClockWanderedIn) {
  for (const long double megahertz : GetParam().settledBefore) {
    machine.processor.coreClockMHz = megahertz;
    Measure();
  }
  machine.processor.coreClockMHz = GetParam().now;
  EXPECT_NEAR(static_cast<double>(Measure()), static_cast<double>(GetParam().now), 1e-6);
  if (GetParam().waitsOutTheBound) {
    EXPECT_GE(nanoseconds, 2'000'000);
  } else {
    EXPECT_EQ(chains, 3u);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Clocks, WanderingClockTest,
    ::testing::Values(
        // 4.5 % below the latest reading, 1.3 % below the one before.
        WanderingClock{"BackDownWithinTheBand", {3'000, 3'100}, 2'960, false},
        WanderingClock{"DriftingDownASmallStepAtATime", {3'000, 2'960, 2'920}, 2'880, false},
        WanderingClock{"BelowTheLowestOfTheBand", {3'000, 3'100}, 2'900, true},
        // 3,200 is 6.7 % above 3,000: the band starts afresh from it.
        WanderingClock{"AfterARiseOutOfTheBand", {3'000, 3'200}, 3'050, true}),
    [](const ::testing::TestParamInfo<WanderingClock>& clock) { return std::string(clock.param.name); });

// Sub-spans 0.3 % apart agree: the reading ends after three.
TEST_F(CoreClockStoppingRule, SubSpansWithinTheToleranceAgree) {
  machine.processor.coreClockMHz = 3'000.0L;
  Measure();
  const int first = static_cast<int>(machine.processor.chainProcessors.size());
  machine.processor.preemption = [first](int chain) { return (chain - first) % 2 == 1 ? 65 : 0; };  // of 21,845 ns
  EXPECT_NEAR(static_cast<double>(Measure()), 3'000.0, 1e-6);
  EXPECT_EQ(chains, 3u) << "sub-spans 0.3 % apart did not agree";
}

// A clock that still rises by 0.34 % a sub-span, from above the share of the
// learnt clock that counts as waking, is followed to where it levels: three
// sub-spans a few tenths of a percent apart do not agree with the fastest.
TEST_F(CoreClockStoppingRule, AClockStillRisingIsFollowedToWhereItLevels) {
  machine.processor.coreClockMHz = 3'000.0L;
  Measure();
  Script([](std::int64_t since) { return Ramp(since, 2'945, 3'000, 130'000); });
  EXPECT_NEAR(static_cast<double>(Measure()), 3'000.0, 1.0);
}

// Preemptions of a steady 3,000 MHz core, given as the lost nanoseconds of
// the reading's sub-spans counted from 0.
struct Preemptions {
  const char* name;
  std::map<int, std::int64_t> lost;
};

void PrintTo(const Preemptions& p, std::ostream* out) { *out << p.name; }

class PreemptedReadingTest : public CoreClockTest, public ::testing::WithParamInterface<Preemptions> {
 protected:
  // Scripts the preemptions from the next sub-span on.
  void Preempt() {
    const int first = static_cast<int>(machine.processor.chainProcessors.size());
    machine.processor.preemption = [first, lost = GetParam().lost](int chain) {
      const auto found = lost.find(chain - first);
      return found == lost.end() ? std::int64_t{0} : found->second;
    };
  }
};

TEST_P(PreemptedReadingTest, NeverMovesTheReadingFromTheCoresClock) {
  machine.processor.coreClockMHz = 3'000.0L;
  // A processor's first reading, which learns its clock...
  Preempt();
  const sysinfo::TCoreClockReading first = component.ReadCoreClock();
  EXPECT_EQ(first.State, sysinfo::TCoreClockState::Settled);
  EXPECT_NEAR(static_cast<double>(first.MHz), 3'000.0, 30.0) << "first reading";
  // ... and a later one, which would end after three sub-spans.
  Preempt();
  const sysinfo::TCoreClockReading later = component.ReadCoreClock();
  EXPECT_EQ(later.State, sysinfo::TCoreClockState::Settled);
  EXPECT_NEAR(static_cast<double>(later.MHz), 3'000.0, 30.0) << "later reading";
}

INSTANTIATE_TEST_SUITE_P(
    Preemptions, PreemptedReadingTest,
    ::testing::Values(Preemptions{"FirstSubSpanLoses4ms", {{0, 4'000'000}}},
                      Preemptions{"FirstLoses50usAndSecond3ms", {{0, 50'000}, {1, 3'000'000}}},
                      Preemptions{"SecondLoses50us", {{1, 50'000}}},
                      Preemptions{"ThirdLoses3ms", {{2, 3'000'000}}},
                      Preemptions{"FortiethLoses4ms", {{40, 4'000'000}}},
                      Preemptions{"AllThreeKindsTogether", {{0, 50'000}, {1, 3'000'000}, {2, 4'000'000}, {5, 50'000}}},
                      Preemptions{"EveryOtherLoses50us", [] {
                                    std::map<int, std::int64_t> lost;
                                    for (int chain = 0; chain < 400; chain += 2) lost[chain] = 50'000;
                                    return lost;
                                  }()}),
    [](const ::testing::TestParamInfo<Preemptions>& p) { return std::string(p.param.name); });

TEST_F(CoreClockTest, LostTimeDoesNotUseUpTheBound) {
  // A first reading that loses 4 ms in its first sub-span still times its
  // full 350 µs of chains with the fastest standing.
  machine.processor.coreClockMHz = 3'000.0L;
  int first = static_cast<int>(machine.processor.chainProcessors.size());
  machine.processor.preemption = [&first](int chain) { return chain == first ? 4'000'000 : 0; };
  std::int64_t ranBefore = machine.kernel.threadNanoseconds;
  EXPECT_NEAR(static_cast<double>(Measure()), 3'000.0, 1e-6);
  EXPECT_GE(machine.kernel.threadNanoseconds - ranBefore, 350'000);
  EXPECT_GE(nanoseconds, 4'350'000);
  // A reading below the clock reached runs to its bound: losing 4 ms in its
  // first sub-span, it still times its full 2 ms of chains.
  machine.processor.coreClockMHz = 1'200.0L;
  first = static_cast<int>(machine.processor.chainProcessors.size());
  ranBefore = machine.kernel.threadNanoseconds;
  EXPECT_NEAR(static_cast<double>(Measure()), 1'200.0, 1e-6);
  EXPECT_GE(machine.kernel.threadNanoseconds - ranBefore, 2'000'000);
  EXPECT_GE(nanoseconds, 6'000'000);
}

TEST_F(CoreClockTest, ReadingThatEverySubSpanLostIsNotMeasurableNowAndTeachesNothing) {
  machine.processor.coreClockMHz = 3'000.0L;
  EXPECT_NEAR(static_cast<double>(Measure()), 3'000.0, 1e-6);
  // Every sub-span of the next readings loses 1 ms.
  machine.processor.preemption = [](int) { return 1'000'000; };
  const sysinfo::TCoreClockReading lost = component.ReadCoreClock();
  EXPECT_EQ(lost.State, sysinfo::TCoreClockState::NotMeasurableNow);
  EXPECT_EQ(lost.MHz, 0);
  EXPECT_EQ(Measure(), 0) << "the report's figure";
  EXPECT_LE(nanoseconds, 260'000'000) << "bounded in clock time";
  // The clock reached is still 3,000: undisturbed again, a core that pauses
  // 300 µs at 80 % of it is not taken for one at speed.
  machine.processor.preemption = nullptr;
  const std::int64_t start = machine.kernel.nowNanoseconds;
  machine.processor.coreClock = [start](DWORD, std::int64_t now) {
    return now - start < 300'000 ? 2'400.0L : 3'000.0L;
  };
  EXPECT_NEAR(static_cast<double>(Measure()), 3'000.0, 1e-6);
}

TEST_F(CoreClockTest, WithoutTheThreadsTimesEverySubSpanCounts) {
  machine.kernel.refuseThreadTimes = true;
  machine.processor.coreClockMHz = 3'000.0L;
  const int first = static_cast<int>(machine.processor.chainProcessors.size());
  machine.processor.preemption = [first](int chain) { return chain == first + 1 ? 50'000 : 0; };
  EXPECT_NEAR(static_cast<double>(Measure()), 3'000.0, 1e-6);
  // The first reading's 350 µs of standing chains, the slowed one among them.
  EXPECT_GE(nanoseconds, 350'000);
}

// A core woken from 800 MHz that climbs to 3,000 MHz over `over`
// nanoseconds, afresh at each reading, as at the monitor's pace.
struct RampCase {
  const char* name;
  std::int64_t over;
  sysinfo::TCoreClockState state;  // of every reading
};

void PrintTo(const RampCase& ramp, std::ostream* out) { *out << ramp.name; }

class RampingCoreTest : public CoreClockTest, public ::testing::WithParamInterface<RampCase> {};

TEST_P(RampingCoreTest, ShortRampsReadTheClockReachedAndLongOnesAreRising) {
  // The clock the processor reached earlier, at speed.
  machine.processor.coreClockMHz = 3'000.0L;
  EXPECT_NEAR(static_cast<double>(Measure()), 3'000.0, 1e-6);
  std::int64_t start = 0;
  const std::int64_t over = GetParam().over;
  machine.processor.coreClock = [&start, over](DWORD, std::int64_t now) {
    const std::int64_t since = now - start;
    return since >= over ? 3'000.0L : 800.0L + 2'200.0L * static_cast<long double>(since) / static_cast<long double>(over);
  };
  for (int reading = 0; reading < 4; ++reading) {
    start = machine.kernel.nowNanoseconds;
    const sysinfo::TCoreClockReading found = component.ReadCoreClock();
    EXPECT_EQ(found.State, GetParam().state) << "reading " << reading;
    if (found.State == sysinfo::TCoreClockState::Settled) {
      EXPECT_NEAR(static_cast<double>(found.MHz), 3'000.0, 90.0) << "reading " << reading;
    }
    EXPECT_LE(machine.kernel.nowNanoseconds - start, 8'200'000) << "followed for at most 8 ms";
  }
  // A rising reading never lowers the clock reached: at speed, three
  // sub-spans do again.
  machine.processor.coreClock = nullptr;
  EXPECT_NEAR(static_cast<double>(Measure()), 3'000.0, 1e-6);
  EXPECT_EQ(chains, 3u);
}

INSTANTIATE_TEST_SUITE_P(Ramps, RampingCoreTest,
                         ::testing::Values(RampCase{"Over400us", 400'000, sysinfo::TCoreClockState::Settled},
                                           RampCase{"Over2ms", 2'000'000, sysinfo::TCoreClockState::Settled},
                                           RampCase{"Over5ms", 5'000'000, sysinfo::TCoreClockState::Settled},
                                           RampCase{"Over10ms", 10'000'000, sysinfo::TCoreClockState::Rising},
                                           RampCase{"Over20ms", 20'000'000, sysinfo::TCoreClockState::Rising}),
                         [](const ::testing::TestParamInfo<RampCase>& ramp) { return std::string(ramp.param.name); });

TEST_F(CoreClockTest, FirstReadingFollowsA5msRampToItsEnd) {
  std::int64_t start = machine.kernel.nowNanoseconds;
  machine.processor.coreClock = [&start](DWORD, std::int64_t now) {
    const std::int64_t since = now - start;
    return since >= 5'000'000 ? 3'000.0L : 800.0L + 2'200.0L * static_cast<long double>(since) / 5e6L;
  };
  const sysinfo::TCoreClockReading found = component.ReadCoreClock();
  EXPECT_EQ(found.State, sysinfo::TCoreClockState::Settled);
  EXPECT_NEAR(static_cast<double>(found.MHz), 3'000.0, 90.0);
}

TEST_F(CoreClockTest, ReadsTheProcessorAskedForOrSaysItIsNotAvailable) {
  machine.kernel.processAffinityMask = 0b1110;
  machine.kernel.threadAffinityMask = 0b1110;
  machine.kernel.currentProcessor = 1;
  machine.processor.coreClock = [](DWORD processor, std::int64_t) { return 1'000.0L * processor; };
  const sysinfo::TCoreClockReading third = component.ReadCoreClockOf(3);
  EXPECT_EQ(third.State, sysinfo::TCoreClockState::Settled);
  EXPECT_NEAR(static_cast<double>(third.MHz), 3'000.0, 1e-6);
  EXPECT_EQ(third.Processor, 3u);
  EXPECT_EQ(machine.kernel.threadAffinityMask, 0b1110u) << "given back";
  machine.kernel.processAffinityMask = 0b0110;  // processor 3 taken away
  const sysinfo::TCoreClockReading gone = component.ReadCoreClockOf(3);
  EXPECT_EQ(gone.State, sysinfo::TCoreClockState::ProcessorUnavailable);
  EXPECT_EQ(gone.Processor, 3u);
  // Processor 100, in the second group of 64, is read there too.
  machine.kernel.processAffinityMask = platform::fake::ProcessorSet::Range(0, 127);
  const sysinfo::TCoreClockReading far = component.ReadCoreClockOf(100);
  EXPECT_EQ(far.State, sysinfo::TCoreClockState::Settled);
  EXPECT_NEAR(static_cast<double>(far.MHz), 100'000.0, 1e-6);
  EXPECT_EQ(far.Processor, 100u);
}

struct ProcessorChoice {
  DWORD current;
  platform::fake::ProcessorSet processMask;
  std::optional<DWORD> avoid;
  std::optional<DWORD> expected;
};

TEST_F(CoreClockTest, ProcessorForReadingsIsTheCurrentOneElseTheLowestOfTheProcesss) {
  const std::vector<ProcessorChoice> cases = {
      {2, 0b1100, std::nullopt, 2u},  // where the thread runs
      {5, 0b1100, std::nullopt, 2u},  // the thread runs where the process may not: the lowest it may
      {2, 0b1100, 2u, 3u},            // the current one taken away
      {3, 0b1000, 3u, std::nullopt},  // none left
      // Past the first 32 processors and in later groups alike.
      {40, platform::fake::ProcessorSet::Range(32, 63), std::nullopt, 40u},
      {40, platform::fake::ProcessorSet::Range(32, 63), 40u, 32u},
      {200, platform::fake::ProcessorSet::Range(128, 255), std::nullopt, 200u},
      {5, platform::fake::ProcessorSet::Range(70, 71), std::nullopt, 70u},
  };
  for (const ProcessorChoice& c : cases) {
    machine.kernel.currentProcessor = c.current;
    machine.kernel.processAffinityMask = c.processMask;
    EXPECT_EQ(component.ProcessorForReadings(c.avoid), c.expected) << "on " << c.current << ", mask " << c.processMask;
  }
}

TEST_F(CoreClockTest, ThreadStaysPinnedToTheCallingProcessor) {
  machine.kernel.processAffinityMask = 0b1111;
  machine.kernel.threadAffinityMask = 0b1111;
  machine.kernel.currentProcessor = 2;
  // Processor 2 runs at 3,000 MHz, the others at 1,000; the scheduler tries
  // to move the thread to processor 0 before every chain.
  machine.processor.coreClock = [](DWORD processor, std::int64_t) { return processor == 2 ? 3'000.0L : 1'000.0L; };
  machine.processor.migration = [](int) { return std::optional<DWORD>(0); };
  machine.kernel.calls.clear();
  EXPECT_NEAR(static_cast<double>(Measure()), 3'000.0, 1e-6);
  for (std::size_t i = machine.processor.chainProcessors.size() - chains; i < machine.processor.chainProcessors.size();
       ++i)
    EXPECT_EQ(machine.processor.chainProcessors[i], 2u);
  // Pinned to processor 2, then given back all four.
  EXPECT_EQ(machine.kernel.calls,
            (std::vector<std::string>{"SetThreadGroupAffinity(0:4)", "SetThreadGroupAffinity(0:15)"}));
  EXPECT_EQ(machine.kernel.threadAffinityMask, 0b1111u);
}

// Past the first 32 processors and in later groups alike: the thread is
// pinned in its own group and given back its group's processors.
TEST_F(CoreClockTest, ThreadIsPinnedWhateverItsProcessorsNumber) {
  machine.kernel.systemAffinityMask = platform::fake::ProcessorSet::Range(0, 255);
  machine.kernel.processAffinityMask = machine.kernel.systemAffinityMask;
  for (const DWORD processor : {33u, 63u, 64u, 200u, 255u}) {
    SCOPED_TRACE(processor);
    const DWORD group = processor / 64;
    const auto groupSet = platform::fake::ProcessorSet::Range(group * 64, group * 64 + 63);
    machine.kernel.threadAffinityMask = groupSet;
    machine.kernel.currentProcessor = processor;
    machine.processor.coreClock = [processor](DWORD p, std::int64_t) { return p == processor ? 3'000.0L : 1'000.0L; };
    // The scheduler tries to move the thread to the next processor of its
    // group before every chain.
    machine.processor.migration = [group, processor](int) {
      return std::optional<DWORD>(group * 64 + (processor + 1) % 64);
    };
    machine.kernel.calls.clear();
    EXPECT_NEAR(static_cast<double>(Measure()), 3'000.0, 1e-6);
    const std::string number = std::to_string(group) + ":";
    EXPECT_EQ(machine.kernel.calls,
              (std::vector<std::string>{"SetThreadGroupAffinity(" + number + std::to_string(1ull << (processor % 64)) + ")",
                                        "SetThreadGroupAffinity(" + number + std::to_string(~0ull) + ")"}));
    EXPECT_EQ(machine.kernel.threadAffinityMask, groupSet);
  }
}

TEST_F(CoreClockTest, UnpinnableThreadIsStillMeasuredByItsFastestSubSpan) {
  // The system refuses the pin: the thread moves between a 3,000 MHz and a
  // 1,000 MHz processor, and the fastest sub-span still shows the former.
  machine.kernel.processAffinityMask = 0b11;
  machine.kernel.threadAffinityMask = 0b11;
  machine.kernel.currentProcessor = 1;
  machine.processor.coreClock = [](DWORD processor, std::int64_t) { return processor == 1 ? 3'000.0L : 1'000.0L; };
  machine.processor.migration = [](int chain) { return std::optional<DWORD>(chain % 2 == 0 ? 0 : 1); };
  machine.kernel.processAffinityMask = 0b01;  // processor 1 may not be named any more
  EXPECT_NEAR(static_cast<double>(Measure()), 3'000.0, 1e-6);
  EXPECT_EQ(machine.kernel.threadAffinityMask, 0b11u);
}

TEST_F(CoreClockTest, WorksWithoutATimeStampCounter) {
  machine.processor.hasTimeStampCounter = false;
  machine.processor.coreClockMHz = 66.0L;
  const int reads = machine.processor.rdtscCount;
  EXPECT_NEAR(static_cast<double>(Measure()), 66.0, 1e-6);
  EXPECT_EQ(machine.processor.rdtscCount, reads);
}

TEST_F(CoreClockTest, ChainThatCannotRunGivesZero) {
  machine.processor.coreClockMHz = 0;
  EXPECT_EQ(Measure(), 0);
  EXPECT_EQ(machine.kernel.threadAffinityMask, 1u);
}

TEST_F(CoreClockTest, SourcedFigureIsGivenExactlyAndAskedOnceAMeasurement) {
  const std::vector<long double> figures = {2'399.5L, 3'012.345L, 800.0L, 4'999.999L, 1e-3L};
  // Also where the thread cannot be pinned: processor 3 is not the process's.
  for (const DWORD processor : {0u, 3u}) {
    machine.kernel.currentProcessor = processor;
    std::size_t asked = 0;
    machine.processor.coreClockSource = [&] { return figures[asked++ % figures.size()]; };
    for (const long double figure : figures) EXPECT_EQ(component.MeasureCoreClockMHz(), figure) << processor;
    EXPECT_EQ(asked, figures.size());
  }
}

TEST_F(CoreClockTest, CounterRateIsConstantOnlyWhereTheProcessorSaysSo) {
  EXPECT_TRUE(component.CounterRunsAtConstantRate());
  machine.processor.constantRateCounter = false;
  EXPECT_FALSE(component.CounterRunsAtConstantRate());
}

}  // namespace
