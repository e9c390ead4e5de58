// The alarm on the core clock at the monitor's pace, through the measurement
// itself: scripted cores (their clock over the ticks, preemptions, a clock
// that climbs at each reading), not scripted readings. The form calibrates as
// it does at start, a tick runs every 500 ms of virtual time, and every tick
// is checked for the alarm and the read-out's alarm colour.
#include <gtest/gtest.h>

#include <QColor>
#include <QPalette>
#include <QWidget>
#include <cmath>
#include <cstdint>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "tests/gui/monitor_fixture.h"

namespace {

using platform::DWORD;

constexpr int kTicks = 60;             // 30 s
constexpr int kChangeAt = 10;          // the tick from which a scripted change holds
constexpr std::int64_t kTick = 500'000'000;

struct AlarmCase {
  const char* name;
  long double counterMHz;
  // The core's clock at a tick, the ticks counted from 0 after calibration
  // (calibration runs at tick -1).
  std::function<long double(int tick)> clock;
  // Where set, the core climbs from 800 MHz to its clock over this many
  // nanoseconds at every reading after calibration, as a core woken from
  // idle does.
  std::int64_t rampOver = 0;
  // Where set, the time each chain of a reading loses to preemption.
  std::function<std::int64_t(int chain)> preemption;
  // Whether the tick alarms.
  std::function<bool(int tick)> alarms;
  // Where set, the most each shown reading may be from the clock, in parts.
  double shownWithin = 0;
  friend void PrintTo(const AlarmCase& c, std::ostream* out) { *out << c.name; }
};

long double Steady(int) { return 3'000.0L; }
bool Never(int) { return false; }
bool FromTheChange(int tick) { return tick >= kChangeAt; }

class CoreClockAlarmTest : public MonitorTest, public ::testing::WithParamInterface<AlarmCase> {
 protected:
  void ScriptMachine() override {
    const AlarmCase& c = GetParam();
    machine.processor.constantRateCounter = true;
    machine.processor.stampsPerSecond = c.counterMHz * 1e6L;
    machine.processor.coreClock = [this, &c](DWORD, std::int64_t now) {
      const long double clock = c.clock(tick);
      // Calibration finds the core at speed.
      if (c.rampOver == 0 || tick < 0) return clock;
      // A new reading asks for its processor first: the core wakes afresh.
      if (machine.kernel.processorNumberReads != readingSeen) {
        readingSeen = machine.kernel.processorNumberReads;
        rampStart = now;
      }
      const std::int64_t since = now - rampStart;
      if (since >= c.rampOver) return clock;
      return 800.0L + (clock - 800.0L) * static_cast<long double>(since) / static_cast<long double>(c.rampOver);
    };
    if (c.preemption) machine.processor.preemption = c.preemption;
  }

  int tick = -1;
  int readingSeen = -1;
  std::int64_t rampStart = 0;
};

TEST_P(CoreClockAlarmTest, AlarmsExactlyWhileTheCoreIsSlow) {
  const AlarmCase& c = GetParam();
  // Proposed from the clock at calibration and the counter's rate.
  const int counterLimit = static_cast<int>(std::lrint(static_cast<double>(c.counterMHz) * 0.95));
  const int calibrated = static_cast<int>(c.clock(-1));
  EXPECT_EQ(form->SpinEdit1->value(), std::min(calibrated - calibrated / 100 * 10, counterLimit));
  std::int64_t processorTime = 0;
  for (tick = 0; tick < kTicks; ++tick) {
    machine.kernel.nowNanoseconds += kTick;
    const int alarmsBefore = application.AlarmCount();
    const std::int64_t ranBefore = machine.kernel.threadNanoseconds;
    Tick();
    processorTime += machine.kernel.threadNanoseconds - ranBefore;
    const bool alarmed = application.AlarmCount() > alarmsBefore;
    EXPECT_EQ(alarmed, c.alarms(tick)) << "tick " << tick << ", shown " << form->Label1->text().toStdString();
    EXPECT_EQ(form->Label1->Alarmed(), alarmed) << "the read-out's colour at tick " << tick;
    if (c.shownWithin > 0) {
      const double clock = static_cast<double>(c.clock(tick));
      EXPECT_NEAR(form->Label1->text().toDouble(), clock, clock * c.shownWithin) << "tick " << tick;
    }
  }
  RecordProperty("MeasuringShareOfACorePercent",
                 std::to_string(static_cast<double>(processorTime) / (kTick * static_cast<double>(kTicks)) * 100));
}

INSTANTIATE_TEST_SUITE_P(
    Cores, CoreClockAlarmTest,
    ::testing::Values(
        AlarmCase{"PermanentDropToHalf", 2'400, [](int at) { return at >= kChangeAt ? 1'500.0L : 3'000.0L; }, 0, nullptr,
                  FromTheChange},
        // 20 ticks: 10 s.
        AlarmCase{"DropFor10Seconds", 2'400,
                  [](int at) { return at >= kChangeAt && at < kChangeAt + 20 ? 1'500.0L : 3'000.0L; }, 0, nullptr,
                  [](int at) { return at >= kChangeAt && at < kChangeAt + 20; }},
        AlarmCase{"DipTo97Percent", 2'400, [](int at) { return at >= kChangeAt ? 2'910.0L : 3'000.0L; }, 0, nullptr, Never,
                  0.001},
        AlarmCase{"Preempted50usIn1Of7SubSpans", 2'400, Steady, 0,
                  [](int chain) -> std::int64_t { return chain % 7 == 3 ? 50'000 : 0; }, Never, 0.01},
        AlarmCase{"Preempted3msIn1Of11SubSpans", 2'400, Steady, 0,
                  [](int chain) -> std::int64_t { return chain % 11 == 0 ? 3'000'000 : 0; }, Never, 0.01},
        AlarmCase{"Preempted4msIn1Of13SubSpans", 2'400, Steady, 0,
                  [](int chain) -> std::int64_t { return chain % 13 == 1 ? 4'000'000 : 0; }, Never, 0.01},
        AlarmCase{"PreemptedAllThreeWays", 2'400, Steady, 0,
                  [](int chain) -> std::int64_t {
                    if (chain % 13 == 1) return 4'000'000;
                    if (chain % 11 == 0) return 3'000'000;
                    return chain % 7 == 3 ? 50'000 : 0;
                  },
                  Never, 0.01},
        AlarmCase{"RampOver400usAtEachReading", 2'400, Steady, 400'000, nullptr, Never, 0.03},
        AlarmCase{"RampOver2msAtEachReading", 2'400, Steady, 2'000'000, nullptr, Never, 0.03},
        AlarmCase{"RampOver5msAtEachReading", 2'400, Steady, 5'000'000, nullptr, Never, 0.03},
        AlarmCase{"RampOver10msAtEachReading", 2'400, Steady, 10'000'000, nullptr, Never},
        AlarmCase{"RampOver20msAtEachReading", 2'400, Steady, 20'000'000, nullptr, Never},
        // Rated at 3,600 MHz: 4,700 with the machine idle at calibration,
        // 3,600 with every core busy from the change on.
        AlarmCase{"BoostedAloneAndAtItsRatedClockWhenAllCoresAreBusy", 3'600,
                  [](int at) { return at >= kChangeAt ? 3'600.0L : 4'700.0L; }, 0, nullptr, Never, 0.001},
        AlarmCase{"HeldAt70PercentOfTheCountersRate", 2'400,
                  [](int at) { return at >= kChangeAt ? 1'680.0L : 3'000.0L; }, 0, nullptr, FromTheChange}),
    [](const ::testing::TestParamInfo<AlarmCase>& c) { return std::string(c.param.name); });

// The threshold proposed where the core is boosted at calibration: the
// counter's rate less 5 % (3,420), not 4,230.
class BoostedCoreTest : public MonitorTest {
 protected:
  void ScriptMachine() override {
    machine.processor.constantRateCounter = true;
    machine.processor.stampsPerSecond = 3'600'000'000.0L;
    machine.processor.coreClockMHz = 4'700.0L;
  }
};

TEST_F(BoostedCoreTest, ProposesTheCountersRateLessFivePercentAndATypedValueStillRules) {
  EXPECT_EQ(form->SpinEdit1->value(), 3'420);
  EXPECT_EQ(AlarmThreshold, 3'420);
  // Typed above the reading, the threshold raises the alarm and the colour;
  // typed below, both clear at the next tick.
  form->SpinEdit1->setValue(5'000);
  Tick();
  EXPECT_EQ(application.AlarmCount(), 1);
  EXPECT_TRUE(form->Label1->Alarmed());
  const QColor normal = QWidget().palette().color(QPalette::WindowText);
  EXPECT_EQ(form->Label1->palette().color(QPalette::WindowText), QColor::fromRgba(TLabel::kAlarmColour));
  EXPECT_EQ(form->Label1->text(), "4700") << "the text stays as it is";
  const QSize size = form->Label1->size();
  form->SpinEdit1->setValue(4'000);
  Tick();
  EXPECT_EQ(application.AlarmCount(), 1);
  EXPECT_FALSE(form->Label1->Alarmed());
  EXPECT_EQ(form->Label1->palette().color(QPalette::WindowText), normal);
  EXPECT_EQ(form->Label1->size(), size) << "the colour changes no size";
}

// A machine of four processors where the monitor starts on processor 3.
class FourProcessorMonitorTest : public MonitorTest {
 protected:
  void ScriptMachine() override {
    machine.processor.constantRateCounter = true;
    machine.processor.stampsPerSecond = 3'000'000'000.0L;
    machine.kernel.processAffinityMask = 0b1111;
    machine.kernel.threadAffinityMask = 0b1111;
    machine.kernel.systemAffinityMask = 0b1111;
    machine.kernel.currentProcessor = 3;
    // Each processor's clock tells which one a reading came from.
    machine.processor.coreClock = [](DWORD processor, std::int64_t) { return 2'900.0L + 10.0L * processor; };
  }
};

TEST_F(FourProcessorMonitorTest, ReadsOneProcessorAndMovesWhenItIsTakenAway) {
  // The system's figures below are the fake's default, the processor's clock.
  EXPECT_EQ(form->toolTip(), "Reading: Core clock of processor 3\nKernel: 2930 MHz, limit 2930 MHz");
  // The scheduler moves the thread between ticks; the readings stay on 3,
  // and after the first each takes three sub-spans.
  for (const DWORD elsewhere : {0u, 1u, 2u}) {
    machine.kernel.Migrate(elsewhere);
    const std::size_t chainsBefore = machine.processor.chainProcessors.size();
    Tick();
    EXPECT_EQ(form->Label1->text(), "2930");
    EXPECT_EQ(machine.processor.chainProcessors.size() - chainsBefore, 6u) << "two short readings";
  }
  // Processor 3 is taken from the process: the readings move to another.
  machine.kernel.processAffinityMask = 0b0011;
  machine.kernel.threadAffinityMask = 0b0011;
  machine.kernel.Migrate(1);
  Tick();
  EXPECT_EQ(form->Label1->text(), "2910");
  EXPECT_EQ(form->toolTip(),
            "Reading: Core clock of processor 1 (processor 3 was taken away)\nKernel: 2910 MHz, limit 2910 MHz");
  EXPECT_EQ(application.AlarmCount(), 0);
}

}  // namespace
