// The tooltip's second line: the system's own clock figures for the
// processor the core clock is read on, from the processors' power
// information, read afresh each time the tooltip shows; no line where the
// system knows no clock now for it.
#include <gtest/gtest.h>

#include <QApplication>
#include <QHelpEvent>
#include <QToolTip>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "app/kernel_clock.h"
#include "platform/kernel.h"
#include "tests/gui/monitor_fixture.h"

namespace {

using platform::fake::FakePowerServices;

constexpr char kFirstLine[] = "Reading: Core clock of processor 0";

// A processor whose counter runs at a constant rate, so that the monitor
// reads the core clock, on processor 0.
class KernelClockMonitorTest : public MonitorTest {
 protected:
  void ScriptMachine() override {
    machine.processor.constantRateCounter = true;
    machine.processor.stampsPerSecond = 3'000'000'000.0L;
    machine.processor.coreClockSource = [] { return 3'000.0L; };
    ScriptPower();
  }
  virtual void ScriptPower() {}

  // Asks for the tooltip over the read-out, as hovering there does.
  void HoverReadOut() {
    QHelpEvent hover(QEvent::ToolTip, QPoint(5, 5), form->Label1->mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(form->Label1, &hover);
    QToolTip::hideText();
  }
};

struct LineCase {
  const char* name;
  FakePowerServices::Clocks clocks;  // processor 0's current, highest and limit
  std::optional<const char*> line;
  friend std::ostream& operator<<(std::ostream& out, const LineCase& c) { return out << c.name; }
};

class KernelClockLineTest : public KernelClockMonitorTest, public ::testing::WithParamInterface<LineCase> {
 protected:
  void ScriptPower() override { machine.power.clocks[0] = GetParam().clocks; }
};

TEST_P(KernelClockLineTest, ShowsTheSystemsFiguresOnlyWhereItKnowsTheClockNow) {
  const LineCase& c = GetParam();
  const QString expected = c.line ? QString(kFirstLine) + "\n" + *c.line : QString(kFirstLine);
  EXPECT_EQ(form->toolTip(), expected);
}

INSTANTIATE_TEST_SUITE_P(
    Figures, KernelClockLineTest,
    ::testing::Values(LineCase{"LimitBelowTheHighest", {1'800, 4'700, 2'000},
                               "Kernel: 1800 MHz, limit 2000 of 4700 MHz"},
                      LineCase{"LimitAtTheHighest", {3'400, 4'700, 4'700}, "Kernel: 3400 MHz, limit 4700 MHz"},
                      LineCase{"BoostAboveTheHighest", {4'049, 3'400, 3'400}, "Kernel: 4049 MHz, limit 3400 MHz"},
                      LineCase{"NoLimitKnown", {3'400, 4'700, 0}, "Kernel: 3400 MHz"},
                      LineCase{"NoCpufreq", {0, 0, 0}, std::nullopt},
                      LineCase{"LimitsButNoClockNow", {0, 4'700, 4'700}, std::nullopt}),
    [](const auto& test) { return std::string(test.param.name); });

TEST_F(KernelClockMonitorTest, TheLineIsReadAfreshWhenTheTooltipShows) {
  EXPECT_EQ(form->toolTip(), QString(kFirstLine) + "\nKernel: 450 MHz, limit 450 MHz") << "the fake's default";
  machine.power.clocks[0] = {1'200, 4'700, 4'700};
  const std::size_t calls = machine.power.calls.size();
  EXPECT_EQ(form->toolTip(), QString(kFirstLine) + "\nKernel: 450 MHz, limit 450 MHz") << "not read before it shows";
  HoverReadOut();
  EXPECT_EQ(form->toolTip(), QString(kFirstLine) + "\nKernel: 1200 MHz, limit 4700 MHz");
  EXPECT_EQ(machine.power.calls.size(), calls + 1);
  machine.power.clocks[0] = {};
  HoverReadOut();
  EXPECT_EQ(form->toolTip(), kFirstLine) << "the figures went away";
}

TEST_F(KernelClockMonitorTest, NoLineWhereTheCallFailsOrTheReadingIsTheCounterRate) {
  machine.power.failure = platform::STATUS_UNSUCCESSFUL;
  HoverReadOut();
  EXPECT_EQ(form->toolTip(), kFirstLine);
  machine.power.failure = platform::STATUS_SUCCESS;
  form->ReadingChoice->Choose(TReadingKind::CounterRate);
  HoverReadOut();
  EXPECT_EQ(form->toolTip(), "Reading: Counter rate");
}

// A power service that tells of more processors than the kernel's active
// count, as when processors came online since: the records are asked for
// again with room for more.
class GrowingPower final : public platform::PowerServices {
 public:
  platform::NTSTATUS CallNtPowerInformation(platform::POWER_INFORMATION_LEVEL level, platform::PVOID input,
                                            platform::ULONG inputLength, platform::PVOID output,
                                            platform::ULONG outputLength) override {
    lengths.push_back(outputLength);
    if (level != platform::ProcessorInformation || input != nullptr || inputLength != 0)
      return platform::STATUS_INVALID_PARAMETER;
    if (outputLength < kProcessors * sizeof(platform::PROCESSOR_POWER_INFORMATION))
      return platform::STATUS_BUFFER_TOO_SMALL;
    auto* records = static_cast<platform::PROCESSOR_POWER_INFORMATION*>(output);
    for (platform::ULONG p = 0; p < kProcessors; ++p) records[p] = {p, 4'000, 1'000 + p, 3'000, 0, 0};
    return platform::STATUS_SUCCESS;
  }
  static constexpr platform::ULONG kProcessors = 5;
  std::vector<platform::ULONG> lengths;
};

TEST(KernelClockRecords, AreAskedForWithMoreRoomWhereTheActiveCountFallsShort) {
  platform::fake::FakeMachine machine;
  GrowingPower power;
  platform::Machine services = platform::CurrentMachine();
  services.power = &power;
  const platform::ScopedMachine installed(services);
  ASSERT_EQ(platform::GetActiveProcessorCount(platform::ALL_PROCESSOR_GROUPS), 1u);
  const auto record = PowerInformationOf(4);
  ASSERT_TRUE(record.has_value());
  EXPECT_EQ(record->CurrentMhz, 1'004u);
  EXPECT_EQ(power.lengths, (std::vector<platform::ULONG>{24, 48, 96, 192}));
  EXPECT_EQ(KernelClockLine(4), "Kernel: 1004 MHz, limit 3000 of 4000 MHz");
  EXPECT_FALSE(PowerInformationOf(5).has_value()) << "no such processor";
}

}  // namespace
