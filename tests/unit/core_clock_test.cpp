// The core-clock measurement against scripted cores: steady, waking from a
// power-saving clock, throttled, preempted, migrated, without a counter.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "sysinfo/brisel_sys_info.h"
#include "tests/unit/nominal_counter_machine.h"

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
  // Every sub-span but the fourth loses 15 µs to another thread: the first
  // three agree, but far below the counter's rate, so it goes on.
  machine.processor.preemption = [first](int chain) { return chain - first == 3 ? 0 : 15'000; };
  EXPECT_NEAR(static_cast<double>(Measure()), 3'000.0, 1e-6);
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
