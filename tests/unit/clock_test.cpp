// The clock measurement against a scripted processor and kernel.
#include <gtest/gtest.h>

#include <ostream>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/fake/fake_machine.h"
#include "sysinfo/brisel_sys_info.h"

namespace {

using platform::fake::FakeMachine;
using sysinfo::Extended;
using sysinfo::TBriselSysInfo;

// The machine stands before the component because members are built in declaration order and
// destroyed in reverse, so the fake exists for the component's whole life.
class ClockTest : public ::testing::Test {
 protected:
  FakeMachine machine;
  TBriselSysInfo component{nullptr};

  // Makes the two stamps MeasureClockMHz reads (after the 10 ms and the 50 ms
  // sleep) lie `cycles` apart, starting at `first`.
  void ScriptStamps(std::uint64_t first, std::uint64_t cycles) {
    // The first stamp is read at 10 ms of virtual time and the second at 60 ms, so a limit of 50
    // ms tells them apart.
    machine.processor.stampSource = [this, first, cycles] {
      return machine.kernel.nowNanoseconds < 50'000'000 ? first : first + cycles;
    };
    // Time has to restart at 0 for that limit to work. One call serves one measurement: a second
    // would begin at 60 ms and get the same stamp twice.
    machine.kernel.nowNanoseconds = 0;
  }
};

TEST_F(ClockTest, CyclesAcrossTheFiftyMillisecondSleepGiveMegahertz) {
  // 450,000,000 stamps a second over 0.05 s are 22,500,000 cycles, and times 0.00002 that is 450
  // MHz.
  machine.processor.stampsPerSecond = 450'000'000.0L;
  EXPECT_NEAR(static_cast<double>(component.cpuSpeed()), 450.0, 1e-9);
}

// One pair of stamps, given as the first stamp and the distance to the second, with the reading in
// MHz it should produce.
struct CycleCase {
  std::uint64_t first;
  std::uint64_t cycles;
  Extended expected;
};
// GoogleTest finds this by argument-dependent lookup and uses it to describe a failing case, in
// place of a dump of its bytes.
void PrintTo(const CycleCase& c, std::ostream* out) { *out << c.cycles << " cycles from " << c.first; }

class ClockArithmeticTest : public ClockTest, public ::testing::WithParamInterface<CycleCase> {};

TEST_P(ClockArithmeticTest, DifferenceIsASigned32BitCountTimesOneFiftyThousandth) {
  ScriptStamps(GetParam().first, GetParam().cycles);
  // Compared exactly, as the expected values are made with the same long double factor.
  EXPECT_EQ(component.MeasureClockMHz(), GetParam().expected);
}

// In the wrap case the second stamp is 0x1'0000'0010, whose low half 0x10 minus 0xFFFF'FFF0 is
// 0x20 in 32 bits. The last case is 2^32 + 1 cycles apart and keeps only the 1, while 2^31 cycles
// become about -42,950 MHz.
INSTANTIATE_TEST_SUITE_P(
    Cycles, ClockArithmeticTest,
    ::testing::Values(
        CycleCase{0, 22'500'000, 22'500'000 * 0.00002L},
        CycleCase{1, 1, 0.00002L},
        CycleCase{0, 0, 0},
        // The low 32 bits of the stamps carry across the wrap of the count.
        CycleCase{0xFFFF'FFF0ull, 0x20, 0x20 * 0.00002L},
        // 2^31 cycles and more read as a negative count, as on the platform.
        CycleCase{0, 0x8000'0000ull, -2147483648.0L * 0.00002L},
        CycleCase{0, 0x1'0000'0001ull, 0.00002L}));

TEST_F(ClockTest, EveryReadMeasuresAfresh) {
  int reads = 0;
  // Stamps run 1, 2, 3 and 4 million, so each pair is 1,000,000 apart and gives 20 MHz. A
  // remembered first result would leave the count of reads at 2.
  machine.processor.stampSource = [&] { return static_cast<std::uint64_t>(++reads) * 1'000'000; };
  const Extended first = component.cpuSpeed();
  const Extended second = component.cpuSpeed();
  EXPECT_EQ(reads, 4);
  EXPECT_EQ(first, 1'000'000 * 0.00002L);
  EXPECT_EQ(second, 1'000'000 * 0.00002L);
}

TEST_F(ClockTest, SleepsTenThenFiftyMillisecondsAtRealTimePriority) {
  // Drops whatever was logged before this point, so that the exact comparison below sees this one
  // reading alone.
  machine.kernel.calls.clear();
  machine.kernel.prioritiesAtSleep.clear();
  component.cpuSpeed();
  // The old priorities are queried before they are raised, and restored in reverse order, the
  // thread before the class. 256 and 15 are the real-time class and the time-critical thread
  // priority; 32 and 0 are the normal ones.
  const std::vector<std::string> expected{
      "GetPriorityClass",      "GetThreadPriority",    "SetPriorityClass(256)", "SetThreadPriority(15)",
      "Sleep(10)",             "Sleep(50)",            "SetThreadPriority(0)",  "SetPriorityClass(32)"};
  EXPECT_EQ(machine.kernel.calls, expected);
  // Asserted rather than expected: with no sleeps recorded, the loop below would pass without
  // checking anything.
  ASSERT_EQ(machine.kernel.prioritiesAtSleep.size(), 2u);
  for (const auto& at : machine.kernel.prioritiesAtSleep) {
    EXPECT_EQ(at.priorityClass, platform::REALTIME_PRIORITY_CLASS);
    EXPECT_EQ(at.threadPriority, platform::THREAD_PRIORITY_TIME_CRITICAL);
  }
}

struct PriorityCase {
  platform::DWORD priorityClass;
  int threadPriority;
};
void PrintTo(const PriorityCase& c, std::ostream* out) {
  *out << "class " << c.priorityClass << ", thread " << c.threadPriority;
}

class PriorityRestoreTest : public ClockTest, public ::testing::WithParamInterface<PriorityCase> {};

// The cases start from different priorities, so code that put back the normal ones instead of
// those it found would fail. The last case starts at the raised values and must also end there.
TEST_P(PriorityRestoreTest, PrioritiesAfterAReadAreExactlyThoseBefore) {
  machine.kernel.priorityClass = GetParam().priorityClass;
  machine.kernel.threadPriority = GetParam().threadPriority;
  component.cpuSpeed();
  EXPECT_EQ(machine.kernel.priorityClass, GetParam().priorityClass);
  EXPECT_EQ(machine.kernel.threadPriority, GetParam().threadPriority);
}

INSTANTIATE_TEST_SUITE_P(
    Priorities, PriorityRestoreTest,
    ::testing::Values(PriorityCase{platform::NORMAL_PRIORITY_CLASS, platform::THREAD_PRIORITY_NORMAL},
                      PriorityCase{platform::IDLE_PRIORITY_CLASS, platform::THREAD_PRIORITY_IDLE},
                      PriorityCase{platform::BELOW_NORMAL_PRIORITY_CLASS, platform::THREAD_PRIORITY_LOWEST},
                      PriorityCase{platform::HIGH_PRIORITY_CLASS, platform::THREAD_PRIORITY_HIGHEST},
                      PriorityCase{platform::REALTIME_PRIORITY_CLASS, platform::THREAD_PRIORITY_TIME_CRITICAL}));

// Refusal must not stop the reading. The class starts at above normal, so a restore to a fixed
// default would show.
TEST_F(ClockTest, ARefusedRealTimeRequestStillMeasuresAndRestores) {
  machine.kernel.refusePriorityClass = true;
  machine.kernel.refuseThreadPriority = true;
  machine.kernel.priorityClass = platform::ABOVE_NORMAL_PRIORITY_CLASS;
  EXPECT_NEAR(static_cast<double>(component.cpuSpeed()), 450.0, 1e-9);
  EXPECT_EQ(machine.kernel.priorityClass, platform::ABOVE_NORMAL_PRIORITY_CLASS);
  EXPECT_EQ(machine.kernel.threadPriority, platform::THREAD_PRIORITY_NORMAL);
}

TEST_F(ClockTest, PrioritiesAreRestoredWhenTheMeasurementFails) {
  machine.kernel.priorityClass = platform::BELOW_NORMAL_PRIORITY_CLASS;
  // Throws at the first stamp, when the priorities have already been raised, so they must be put
  // back while the exception passes through.
  machine.processor.stampSource = []() -> std::uint64_t { throw std::runtime_error("stamp"); };
  EXPECT_THROW(component.cpuSpeed(), std::runtime_error);
  EXPECT_EQ(machine.kernel.priorityClass, platform::BELOW_NORMAL_PRIORITY_CLASS);
  EXPECT_EQ(machine.kernel.threadPriority, platform::THREAD_PRIORITY_NORMAL);
}

TEST_F(ClockTest, ReadTimeStampAsksTheProcessorFirst) {
  machine.processor.hasTimeStampCounter = false;
  // Zeroed so that the check below counts only the reads this call makes.
  machine.processor.rdtscCount = 0;
  // Without a counter the answer is 0 and RDTSC is not executed at all, as the count shows.
  EXPECT_EQ(TBriselSysInfo::ReadTimeStamp(), 0u);
  EXPECT_EQ(machine.processor.rdtscCount, 0);
}

TEST_F(ClockTest, TheMeasurementReadsTheCounterDirectly) {
  machine.processor.rdtscCount = 0;
  machine.processor.cpuidCount = 0;
  EXPECT_NEAR(static_cast<double>(component.cpuSpeed()), 450.0, 1e-9);
  // Exactly the two stamps of the span and no CPUID, unlike ReadTimeStamp, which asks about the
  // counter first. A query inside the measurement would show in the second count.
  EXPECT_EQ(machine.processor.rdtscCount, 2);
  EXPECT_EQ(machine.processor.cpuidCount, 0);
}

TEST_F(ClockTest, WithoutATimeStampCounterTheReadingIsZeroAndDoesNotFault) {
  machine.processor.hasTimeStampCounter = false;
  EXPECT_EQ(component.cpuSpeed(), 0);
}

TEST_F(ClockTest, TickRateCountsStampsOverTheCounterSpan) {
  machine.processor.stampsPerSecond = 300'000'000.0L;
  EXPECT_EQ(component.MeasureTickRate(1), 300'000'000.0L);
  // One second at this rate leaves 300,000,000 stamps in the span. The call over 2 s must divide
  // its doubled count by 2 to give the same rate.
  EXPECT_EQ(component.CycleSpan().Difference, 300'000'000);
  EXPECT_EQ(component.MeasureTickRate(2), 300'000'000.0L);
}

// On a busy machine the reading that ends the wait comes late, past the
// target: the stamps of that longer span are over its length, not over the
// span asked for. Each reading here comes 7 ms after the one before, so the
// wait ends 1 ms past its one second.
TEST_F(ClockTest, TickRateIsOverTheSpanTheCounterCoveredWhereItsLastReadingCameLate) {
  machine.processor.stampsPerSecond = 300'000'000.0L;
  // 142 steps of 7 ms make 994 ms, still short of the second, and the 143rd makes 1,001 ms. That
  // span holds 300,300,000 stamps; divided by 1 s instead of 1.001 s they would give a rate 0.1 %
  // too high.
  machine.kernel.counterReadNanoseconds = 7'000'000;
  EXPECT_EQ(component.MeasureTickRate(1), 300'000'000.0L);
  EXPECT_EQ(component.CycleSpan().Difference, 300'300'000) << "the wait did not end 1 ms late";
}

TEST_F(ClockTest, TickRateRoundsHalvesToEven) {
  // Over 2 s these are 2.5, 3.5 and 4.5 stamps a second. Rounding halves up would give 3, 4 and 5,
  // so the first and last pairs tell the two rules apart.
  for (const auto& [difference, expected] : {std::pair{5, 2.0L}, std::pair{7, 4.0L}, std::pair{9, 4.0L}}) {
    std::uint64_t next = 0;
    // Each read moves the stamp on by difference, so the two reads of one measurement lie exactly
    // that far apart.
    machine.processor.stampSource = [&next, difference] {
      const std::uint64_t stamp = next;
      next += static_cast<std::uint64_t>(difference);
      return stamp;
    };
    EXPECT_EQ(component.MeasureTickRate(2), expected) << difference << " cycles over 2 s";
  }
}

TEST_F(ClockTest, TickRateWithoutATimeStampCounterIsZero) {
  machine.processor.hasTimeStampCounter = false;
  EXPECT_EQ(component.MeasureTickRate(1), 0);
}

TEST_F(ClockTest, TickRateWithoutAHighResolutionCounterIsZeroAtOnce) {
  machine.kernel.counterFrequency = 0;
  machine.kernel.calls.clear();
  machine.processor.rdtscCount = 0;
  // With a frequency of 0 no span can be timed, so the call must return after that one query:
  // virtual time stands still and no stamp is read.
  const std::int64_t before = machine.kernel.nowNanoseconds;
  EXPECT_EQ(component.MeasureTickRate(1), 0);
  EXPECT_EQ(machine.kernel.nowNanoseconds, before);
  EXPECT_EQ(machine.kernel.calls, std::vector<std::string>{"QueryPerformanceFrequency"});
  EXPECT_EQ(machine.processor.rdtscCount, 0);
}

TEST_F(ClockTest, CycleSpanDifferenceIsSigned) {
  // The second stamp is below the first, as if the counter had gone backwards: 400 - 1,000 is
  // -600, where an unsigned difference would be huge.
  std::uint64_t stamps[] = {1000, 400};
  int read = 0;
  machine.processor.stampSource = [&] { return stamps[read++ % 2]; };
  component.StartCycleSpan();
  // Between start and stop the span has no end yet, and both its stop stamp and its difference
  // read 0.
  EXPECT_EQ(component.CycleSpan().Stop, 0u);
  EXPECT_EQ(component.CycleSpan().Difference, 0);
  component.StopCycleSpan();
  EXPECT_EQ(component.CycleSpan().Start, 1000u);
  EXPECT_EQ(component.CycleSpan().Stop, 400u);
  EXPECT_EQ(component.CycleSpan().Difference, -600);
}

}  // namespace
