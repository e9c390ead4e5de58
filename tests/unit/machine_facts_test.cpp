// The report's facts beyond the published properties, gathered on a scripted
// machine with a recorded sysfs tree, and as the plain and JSON reports write
// them.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "platform/host/facts/source_root.h"
#include "sysinfo/brisel_sys_info.h"
#include "tests/unit/memory_facts_sample.h"
#include "tests/unit/nominal_counter_machine.h"
#include "tools/machine_facts.h"
#include "tools/machine_facts_format.h"

namespace {

using platform::DWORD;
using platform::host::SourceRoot;
using report::MachineFacts;
using report::Privacy;

// Four processors the system has, three of them the process's, each core
// at its own clock.
struct FourProcessorMachine : velmar::testing::NominalCounterMachine {
  // The base constructor runs first, so the counter already has its nominal constant rate when
  // these lines add the per-processor clocks and the affinity masks.
  FourProcessorMachine() {
    // The clock depends on the processor number, so a reading taken on the wrong processor shows
    // up as a wrong figure: processor 0 gives 3000, processor 1 gives 3100 and processor 3 gives
    // 3300.
    processor.coreClock = [](DWORD cpu, std::int64_t) { return 3'000.0L + 100.0L * cpu; };
    kernel.systemAffinityMask = 0b1111;
    // Bits 0, 1 and 3 are set. Processor 2 exists in the system mask but is closed to the process,
    // which leaves a gap in the numbering that the tests rely on.
    kernel.processAffinityMask = 0b1011;
    kernel.threadAffinityMask = 0b1011;
  }
};

// Member order matters here: the machine is declared before the component, so it is fully scripted
// when the component is constructed and outlives it on destruction.
class MachineFactsTest : public ::testing::Test {
 protected:
  // Gathers from the fixture's current state, so a test that changes the machine or the rendered
  // facts must do so before calling this. The tree is a folder below VELMAR_FIXTURES.
  MachineFacts Collect(const std::string& tree = "cpufreq/no-sysfs") {
    return report::CollectMachineFacts(component, rendered, SourceRoot(std::string(VELMAR_FIXTURES) + "/" + tree));
  }

  // The memory as the host's system service rendered it for the snapshot.
  platform::host::RenderedFacts rendered = [] {
    platform::host::RenderedFacts facts;
    // Arguments go in pairs of total then available, for physical memory, page file and address
    // space. Each figure exceeds 32 bits, so a truncated one could not pass; the total address
    // space is 2^47 less 4096 bytes.
    facts.memory = velmar::testing::KnownMemory(34'359'738'368,  // 32 GiB
                                                20'000'000'000, 42'949'672'960, 30'000'000'000,
                                                140'737'488'351'232, 140'737'000'000'000);
    return facts;
  }();

  FourProcessorMachine machine;
  sysinfo::TBriselSysInfo component{nullptr};
};

TEST_F(MachineFactsTest, EveryProcessorOfTheProcessIsMeasuredPinnedToItAndTheThreadGetsItsProcessorsBack) {
  const MachineFacts facts = Collect();
  // Stops the test on a wrong count, since the loop below indexes three entries.
  ASSERT_EQ(facts.processors.size(), 3u);
  // Position and processor number differ after the gap: entry 2 is processor 3, expected at 3000 +
  // 100 * 3 = 3300 MHz.
  const unsigned expected[] = {0, 1, 3};
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(facts.processors[i].cpu, expected[i]);
    ASSERT_TRUE(facts.processors[i].coreClockMHz.has_value());
    EXPECT_NEAR(*facts.processors[i].coreClockMHz, 3'000.0 + 100.0 * expected[i], 1e-6);
  }
  // Measuring pins the thread to one processor at a time, so the mask must be back at the value
  // the machine's constructor gave it.
  EXPECT_EQ(machine.kernel.threadAffinityMask, 0b1011u);
  ASSERT_TRUE(facts.counterRateHz.has_value());
  EXPECT_EQ(*facts.counterRateHz, 2'400'000'000.0);
  // Comparing the optional itself also fails when it is empty, so no separate presence check is
  // needed.
  EXPECT_EQ(facts.counterConstantRate, true);
  ASSERT_TRUE(facts.memory.has_value());
  EXPECT_EQ(facts.memory->totalPhysical.value, 34'359'738'368u);
  EXPECT_EQ(facts.memory->availableVirtual.value, 140'737'000'000'000u);
}

// The recorded tree lists eight processors while the process may run on three. The result holds
// all eight, and the measured clocks are matched to them by processor number.
TEST_F(MachineFactsTest, KernelFiguresJoinTheMeasuredProcessorsInTheKernelsOrder) {
  const MachineFacts facts = Collect("machines/laptop-intel");
  ASSERT_EQ(facts.processors.size(), 8u);
  for (unsigned cpu = 0; cpu < 8; ++cpu) {
    const report::ProcessorClockFacts& p = facts.processors[cpu];
    EXPECT_EQ(p.cpu, cpu);
    // Processors 2 and 4 to 7 lie outside the process's mask, so they carry kernel figures without
    // a measured clock.
    EXPECT_EQ(p.coreClockMHz.has_value(), cpu == 0 || cpu == 1 || cpu == 3) << cpu;
    EXPECT_EQ(p.kernelMaximumKHz, 4'700'000u);
    EXPECT_EQ(p.governor, "powersave");
    EXPECT_EQ(p.kernelDriver, "intel_pstate");
    EXPECT_EQ(p.packageThrottleEvents, 286u);
    EXPECT_EQ(p.hardwareMaximumKHz, 4'700'000u);
    EXPECT_EQ(p.packageId, 0u);
    // Two neighbouring processors share a core: 0 and 1 give core 0, 6 and 7 give core 3.
    EXPECT_EQ(p.coreId, cpu / 2);
  }
  EXPECT_EQ(facts.bootTimeSeconds, 1'767'261'600u);
}

TEST_F(MachineFactsTest, WhatTheMachineHasNoSourceForIsAbsent) {
  machine.processor.hasTimeStampCounter = false;
  machine.processor.coreClockMHz = 0;
  machine.processor.coreClock = nullptr;  // no chain either
  rendered.memory.reset();  // the memory status was never asked
  machine.kernel.processAffinityMask = 0;  // no processor to pin to at all
  machine.kernel.systemAffinityMask = 0;
  const MachineFacts facts = Collect("cpufreq/missing");
  EXPECT_FALSE(facts.counterRateHz.has_value());
  // An unknown answer must stay distinct from a known false, hence the check for presence rather
  // than for the value.
  EXPECT_FALSE(facts.counterConstantRate.has_value());
  EXPECT_TRUE(facts.processors.empty());
  EXPECT_FALSE(facts.memory.has_value());
  EXPECT_EQ(report::PlainFacts(facts, Privacy::kShowAll, {}), "");
}

// Processor 12 sits at position 1, so output that used the position instead of the number would
// differ. The fields left unset must produce no output.
MachineFacts Sample() {
  MachineFacts facts;
  facts.counterRateHz = 2'445'499'340.0;
  facts.counterConstantRate = true;
  report::ProcessorClockFacts cpu0;
  cpu0.cpu = 0;
  // Has more decimals than the reports print: both formats show 3246.3.
  cpu0.coreClockMHz = 3'246.349;
  cpu0.kernelCurrentKHz = 1'394'623;
  cpu0.kernelBaseKHz = 2'800'000;
  cpu0.governor = "powersave";
  cpu0.coreThrottleEvents = 17;
  report::ProcessorClockFacts cpu12;
  cpu12.cpu = 12;
  cpu12.kernelDriver = "acpi-cpufreq";
  facts.processors = {cpu0, cpu12};
  facts.memory = velmar::testing::KnownMemory(25'272'983'552, 24'222'830'592, 25'272'983'552, 25'017'298'944,
                                              140'737'488'347'136, 140'737'467'310'080);
  return facts;
}

TEST(MachineFactsFormat, PlainFactsAreNameValueLinesAndAFactWithoutASourceHasNone) {
  EXPECT_EQ(report::PlainFacts(Sample(), Privacy::kShowAll, {}),
            "counterRateHz: 2445499340\n"
            "counterConstantRate: True\n"
            "cpu0CoreClockMHz: 3246.3\n"
            "cpu0KernelCurrentKHz: 1394623\n"
            "cpu0KernelBaseKHz: 2800000\n"
            "cpu0Governor: powersave\n"
            "cpu0CoreThrottleEvents: 17\n"
            "cpu12KernelDriver: acpi-cpufreq\n"
            "memTotalPhysBytes: 25272983552\n"
            "memAvailPhysBytes: 24222830592\n"
            "memTotalPageFileBytes: 25272983552\n"
            "memAvailPageFileBytes: 25017298944\n"
            "memTotalVirtualBytes: 140737488347136\n"
            "memAvailVirtualBytes: 140737467310080\n");
}

TEST(MachineFactsFormat, FactsFollowThePublishedPartApartFromIt) {
  const std::string published = "Name: \nTag: 0\n";
  const std::string plain = report::WithFacts(published, false, Sample(), Privacy::kShowAll, {});
  // The one extra character compared is a newline. As the published text already ends its last
  // line, this makes a blank line between the two parts.
  EXPECT_EQ(plain.substr(0, published.size() + 1), published + "\n");
  EXPECT_NE(plain.find("\ncounterRateHz: 2445499340\n"), std::string::npos);

  // The facts become the last member of the published object, so its closing brace has to move and
  // a comma has to follow the former last member.
  const std::string json = report::WithFacts("{\n  \"Name\": \"\",\n  \"Tag\": 0\n}\n", true, Sample(),
                                             Privacy::kShowAll, {});
  EXPECT_EQ(json,
            "{\n  \"Name\": \"\",\n  \"Tag\": 0,\n"
            "  \"facts\": {\n"
            "    \"counterRateHz\": 2445499340,\n"
            "    \"counterConstantRate\": true,\n"
            "    \"processors\": [\n"
            "      {\n"
            "        \"cpu\": 0,\n"
            "        \"coreClockMHz\": 3246.3,\n"
            "        \"kernelCurrentKHz\": 1394623,\n"
            "        \"kernelBaseKHz\": 2800000,\n"
            "        \"governor\": \"powersave\",\n"
            "        \"coreThrottleEvents\": 17\n"
            "      },\n"
            "      {\n"
            "        \"cpu\": 12,\n"
            "        \"kernelDriver\": \"acpi-cpufreq\"\n"
            "      }\n"
            "    ],\n"
            "    \"memory\": {\n"
            "      \"totalPhysical\": 25272983552,\n"
            "      \"availablePhysical\": 24222830592,\n"
            "      \"totalPageFile\": 25272983552,\n"
            "      \"availablePageFile\": 25017298944,\n"
            "      \"totalVirtual\": 140737488347136,\n"
            "      \"availableVirtual\": 140737467310080\n"
            "    }\n"
            "  }\n"
            "}\n");
}

TEST(MachineFactsFormat, EmptyFactsStillMakeValidJson) {
  // The processors array is written even when empty, while absent counter and memory figures leave
  // no key. The closing brace is indented by two spaces because the object is meant to sit as a
  // member's value.
  EXPECT_EQ(report::JsonFacts(MachineFacts{}, Privacy::kShowAll, {}), "{\n    \"processors\": []\n  }");
}

TEST(MachineFactsFormat, PrivateReportMarksHiddenTextsInTheFactsToo) {
  MachineFacts facts = Sample();
  // The hidden text is the tail of a longer value, so the replacement must work within a text and
  // keep the "tuned-by-" before it.
  facts.processors[0].governor = "tuned-by-ilse-thinkpad";
  const std::vector<std::string> secrets = {"ilse-thinkpad"};
  const std::string plain = report::PlainFacts(facts, Privacy::kHideIdentifying, secrets);
  EXPECT_NE(plain.find("cpu0Governor: tuned-by-<private>\n"), std::string::npos);
  // Searches for a fragment of the hidden text, so a partly replaced value would fail as well.
  EXPECT_EQ(report::JsonFacts(facts, Privacy::kHideIdentifying, secrets).find("ilse"), std::string::npos);
  // With everything shown, the list of secrets has no effect even though it is passed.
  EXPECT_NE(report::PlainFacts(facts, Privacy::kShowAll, secrets).find("ilse-thinkpad"), std::string::npos);
}

}  // namespace
