// The core clock of every processor the process may run on, on scripted
// machines of up to 256 processors in groups of 64: in turn, and while the
// component calibrates; a processor that cannot be measured named with why.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/host/facts/rendered_facts.h"
#include "platform/host/facts/source_root.h"
#include "sysinfo/brisel_sys_info.h"
#include "tests/unit/nominal_counter_machine.h"
#include "tools/machine_facts.h"
#include "tools/machine_facts_format.h"
#include "tools/processor_survey.h"

namespace {

using platform::DWORD;
using platform::fake::ProcessorSet;
using report::CoreClockReading;

// Each processor's core at its own clock, so that a figure shows which
// processor it was measured on.
long double ClockOf(DWORD cpu) { return 2'000.0L + 5.0L * cpu; }

// A machine of `count` processors, every one the process's, the thread
// running on `current` with its group's processors.
struct ManyProcessorMachine : velmar::testing::NominalCounterMachine {
  ManyProcessorMachine(unsigned count, unsigned current) {
    processor.coreClock = [](DWORD cpu, std::int64_t) { return ClockOf(cpu); };
    kernel.systemAffinityMask = ProcessorSet::Range(0, count - 1);
    kernel.processAffinityMask = kernel.systemAffinityMask;
    const unsigned group = current / 64;
    kernel.threadAffinityMask = ProcessorSet::Range(group * 64, std::min(group * 64 + 63, count - 1));
    kernel.currentProcessor = current;
  }
};

// Every reading is the clock of its own processor, and the processors are
// `first` to `last`.
void ExpectEveryProcessorMeasured(const std::vector<CoreClockReading>& readings, unsigned first, unsigned last) {
  ASSERT_EQ(readings.size(), last - first + 1);
  for (unsigned i = 0; i < readings.size(); ++i) {
    const unsigned cpu = first + i;
    EXPECT_EQ(readings[i].cpu, cpu);
    ASSERT_TRUE(readings[i].megahertz.has_value()) << "processor " << cpu << ": " << readings[i].unmeasured.value_or("");
    EXPECT_NEAR(*readings[i].megahertz, static_cast<double>(ClockOf(cpu)), 1e-6) << cpu;
    EXPECT_FALSE(readings[i].unmeasured.has_value()) << cpu;
  }
}

// The machines of the platform's processor groups: one group of 64, four of
// 64, and a last group part-full; measured in turn, each with the thread
// pinned there and given its processors back.
TEST(ProcessorSurvey, InTurnEveryProcessorOfEveryGroupIsMeasured) {
  for (const unsigned count : {64u, 256u, 130u}) {
    SCOPED_TRACE(count);
    ManyProcessorMachine machine(count, 70 % count);
    const ProcessorSet before = machine.kernel.threadAffinityMask;
    ExpectEveryProcessorMeasured(report::MeasureInTurn(report::ProcessProcessors()), 0, count - 1);
    EXPECT_EQ(machine.kernel.threadAffinityMask, before);
  }
}

// Without a default set the process may use every active processor: a
// group's active processors are numbered from 0.
TEST(ProcessorSurvey, ProcessWithoutADefaultSetUsesEveryActiveProcessor) {
  ManyProcessorMachine machine(130, 0);
  machine.kernel.processHasCpuSet = false;
  std::vector<unsigned> expected;
  for (unsigned cpu = 0; cpu < 130; ++cpu) expected.push_back(cpu);
  EXPECT_EQ(report::ProcessProcessors(), expected);
}

TEST(ProcessorSurvey, ProcessAllowedOnlyProcessors32To63GetsThose32) {
  ManyProcessorMachine machine(64, 40);
  machine.kernel.processAffinityMask = ProcessorSet::Range(32, 63);
  machine.kernel.threadAffinityMask = ProcessorSet::Range(32, 63);
  ExpectEveryProcessorMeasured(report::MeasureInTurn(report::ProcessProcessors()), 32, 63);

  // And the report's facts hold those 32 and no others.
  sysinfo::TBriselSysInfo component(nullptr);
  const report::MachineFacts facts = report::CollectMachineFacts(
      component, platform::host::RenderedFacts{}, platform::host::SourceRoot(std::string(VELMAR_FIXTURES) + "/cpufreq/no-sysfs"));
  ASSERT_EQ(facts.processors.size(), 32u);
  EXPECT_EQ(facts.processors.front().cpu, 32u);
  EXPECT_EQ(facts.processors.back().cpu, 63u);
}

// While the component's construction calibrates for one second on the
// calling thread's processor, a thread of the survey measures all 255
// others; the calling thread's own comes last. On each thread's virtual
// clock: the others are done before the calibration is, and the survey
// adds under 10 ms to the construction, the calling processor's reading.
TEST(ProcessorSurvey, TheOtherProcessorsAreMeasuredWhileTheComponentCalibrates) {
  ManyProcessorMachine machine(256, 200);
  std::int64_t start = machine.kernel.nowNanoseconds;
  { const sysinfo::TBriselSysInfo alone(nullptr); }
  const std::int64_t constructionAlone = machine.kernel.nowNanoseconds - start;
  const ProcessorSet before = machine.kernel.threadAffinityMask;

  start = machine.kernel.nowNanoseconds;
  report::ProcessorSurvey survey;
  std::vector<CoreClockReading> readings;
  {
    const sysinfo::TBriselSysInfo component(nullptr);
    const std::int64_t constructed = machine.kernel.nowNanoseconds;
    EXPECT_EQ(machine.kernel.threadAffinityMask, ProcessorSet::Range(200, 200))
        << "the calibration ran pinned to its processor";
    readings = survey.Finish();
    EXPECT_GT(machine.kernel.OtherThreadsLatestNanoseconds(), start);
    EXPECT_LE(machine.kernel.OtherThreadsLatestNanoseconds(), constructed)
        << "the other processors took longer than the construction";
  }
  const std::int64_t withSurvey = machine.kernel.nowNanoseconds - start;

  ExpectEveryProcessorMeasured(readings, 0, 255);
  EXPECT_EQ(machine.kernel.OtherThreads(), 1u);
  EXPECT_LE(withSurvey, constructionAlone + 10'000'000);
  EXPECT_EQ(machine.kernel.threadAffinityMask, before);
  EXPECT_EQ(survey.Finish().size(), 0u) << "finished once";
}

// On one processor there is nothing to measure beside the calibration: no
// thread, and the one processor afterwards.
TEST(ProcessorSurvey, OneProcessorIsMeasuredAfterTheWorkAndNoThreadStarts) {
  ManyProcessorMachine machine(64, 3);
  machine.kernel.processAffinityMask = ProcessorSet::Range(3, 3);
  machine.kernel.threadAffinityMask = ProcessorSet::Range(3, 3);
  report::ProcessorSurvey survey;
  ExpectEveryProcessorMeasured(survey.Finish(), 3, 3);
  EXPECT_EQ(machine.kernel.OtherThreads(), 0u);
}

// A processor the system refuses to pin to, one gone offline since the
// process's set was read, and one whose chain cannot run are each named
// with why, and the report and its JSON say so; the others are measured.
TEST(ProcessorSurvey, ProcessorThatCannotBeMeasuredIsNamedWithItsReason) {
  ManyProcessorMachine machine(72, 0);
  machine.kernel.refusesPinning = ProcessorSet::Range(5, 5);
  machine.kernel.goneOffline = ProcessorSet::Range(66, 66);
  machine.processor.coreClock = [](DWORD cpu, std::int64_t) { return cpu == 9 ? 0.0L : ClockOf(cpu); };

  report::ProcessorSurvey survey;
  const std::vector<CoreClockReading> readings = survey.Finish();
  ASSERT_EQ(readings.size(), 72u);
  const struct {
    unsigned cpu;
    const char* reason;
  } unmeasured[] = {
      {5, "the system refuses to pin a thread to it (error 5)"},
      {9, "the chain of additions could not be run or timed on it"},
      {66, "it cannot be pinned to: offline, or no longer the process's (error 87)"},
  };
  for (const auto& expected : unmeasured) {
    const CoreClockReading& reading = readings[expected.cpu];
    EXPECT_FALSE(reading.megahertz.has_value()) << expected.cpu;
    EXPECT_EQ(reading.unmeasured, expected.reason) << expected.cpu;
  }
  for (const CoreClockReading& reading : readings) {
    if (reading.cpu == 5 || reading.cpu == 9 || reading.cpu == 66) continue;
    EXPECT_TRUE(reading.megahertz.has_value()) << reading.cpu;
  }

  sysinfo::TBriselSysInfo component(nullptr);
  const report::MachineFacts facts =
      report::CollectMachineFacts(component, readings, platform::host::RenderedFacts{},
                                  platform::host::SourceRoot(std::string(VELMAR_FIXTURES) + "/cpufreq/no-sysfs"));
  const std::string plain = report::PlainFacts(facts, report::Privacy::kShowAll, {});
  EXPECT_NE(plain.find("\ncpu5CoreClockUnmeasured: the system refuses to pin a thread to it (error 5)\n"),
            std::string::npos)
      << plain;
  EXPECT_NE(plain.find("\ncpu65CoreClockMHz: 2325.0\n"), std::string::npos);
  EXPECT_NE(report::JsonFacts(facts, report::Privacy::kShowAll, {})
                .find("\"cpu\": 66,\n        \"coreClockUnmeasured\": \"it cannot be pinned to: offline, or no longer "
                      "the process's (error 87)\""),
            std::string::npos);
}

}  // namespace
