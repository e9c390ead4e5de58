// The kernel's clock figures and thermal-throttle counts, read from recorded
// sysfs trees: an Intel laptop under intel_pstate, an AMD desktop under
// acpi-cpufreq, and broken, missing and garbled files.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/host/facts/boot_time.h"
#include "platform/host/facts/processor_clocks.h"

namespace {

using platform::host::ProcessorFrequency;
using platform::host::ReadProcessorFrequencies;
using platform::host::SourceRoot;

std::vector<ProcessorFrequency> Read(const std::string& tree) {
  return ReadProcessorFrequencies(SourceRoot(std::string(VELMAR_FIXTURES) + "/" + tree));
}

std::vector<unsigned> NumbersOf(const std::vector<ProcessorFrequency>& processors) {
  std::vector<unsigned> numbers;
  for (const auto& p : processors) numbers.push_back(p.cpu);
  return numbers;
}

TEST(HostCpufreqTest, IntelLaptopUnderIntelPstateWithThrottleCounts) {
  const auto processors = Read("machines/laptop-intel");
  ASSERT_EQ(NumbersOf(processors), (std::vector<unsigned>{0, 1, 2, 3, 4, 5, 6, 7}));
  const ProcessorFrequency& cpu4 = processors[4];
  EXPECT_EQ(cpu4.currentKHz, 4'100'000u);
  EXPECT_EQ(cpu4.minimumKHz, 400'000u);
  EXPECT_EQ(cpu4.maximumKHz, 4'700'000u);
  EXPECT_EQ(cpu4.baseKHz, 2'800'000u);
  EXPECT_EQ(cpu4.governor, "powersave");
  EXPECT_EQ(cpu4.driver, "intel_pstate");
  EXPECT_EQ(cpu4.coreThrottleCount, 23u);
  EXPECT_EQ(cpu4.packageThrottleCount, 286u);
  EXPECT_EQ(processors[6].currentKHz, 400'107u);
  EXPECT_EQ(cpu4.hardwareMinimumKHz, 400'000u);
  EXPECT_EQ(cpu4.hardwareMaximumKHz, 4'700'000u);
  // Two processors to a core, one package: the counts that processors of
  // one core or package share are theirs.
  for (const ProcessorFrequency& p : processors) {
    EXPECT_EQ(p.packageId, 0u) << p.cpu;
    EXPECT_EQ(p.coreId, p.cpu / 2) << p.cpu;
  }
  EXPECT_EQ(processors[4].coreThrottleCount, processors[5].coreThrottleCount);
}

TEST(HostCpufreqTest, AmdDesktopUnderAcpiCpufreqHasNoBaseClockNorThrottleCounts) {
  const auto processors = Read("machines/desktop-amd");
  ASSERT_EQ(processors.size(), 32u);
  // In the kernel's order: cpu10 comes after cpu9, not after cpu1.
  for (unsigned i = 0; i < processors.size(); ++i) EXPECT_EQ(processors[i].cpu, i);
  for (const ProcessorFrequency& p : processors) {
    EXPECT_TRUE(p.currentKHz.has_value());
    EXPECT_EQ(p.minimumKHz, 2'200'000u);
    EXPECT_EQ(p.maximumKHz, 3'400'000u);
    EXPECT_EQ(p.baseKHz, std::nullopt);
    EXPECT_EQ(p.governor, "schedutil");
    EXPECT_EQ(p.driver, "acpi-cpufreq");
    EXPECT_EQ(p.coreThrottleCount, std::nullopt);
    EXPECT_EQ(p.packageThrottleCount, std::nullopt);
  }
}

TEST(HostCpufreqTest, GarbledFiguresAreAbsentAndSoundOnesBesideThemAreRead) {
  const auto processors = Read("cpufreq/garbage");
  // cpufoo, cpu and cpu-1 are no processors.
  ASSERT_EQ(NumbersOf(processors), (std::vector<unsigned>{0, 2, 10}));

  const ProcessorFrequency& garbled = processors[0];
  EXPECT_EQ(garbled.currentKHz, std::nullopt) << "1.4 GHz";
  EXPECT_EQ(garbled.minimumKHz, std::nullopt) << "negative";
  EXPECT_EQ(garbled.maximumKHz, std::nullopt) << "beyond 64 bits";
  EXPECT_EQ(garbled.baseKHz, std::nullopt) << "empty";
  EXPECT_EQ(garbled.governor, std::nullopt) << "two words";
  EXPECT_EQ(garbled.driver, std::nullopt) << "a control character";
  EXPECT_EQ(garbled.coreThrottleCount, std::nullopt) << "two numbers";
  EXPECT_EQ(garbled.packageThrottleCount, std::nullopt) << "a directory";

  const ProcessorFrequency& sound = processors[1];
  EXPECT_EQ(sound.currentKHz, 2'800'000u);
  EXPECT_EQ(sound.minimumKHz, 400'000u);
  EXPECT_EQ(sound.maximumKHz, 4'700'000u);
  EXPECT_EQ(sound.baseKHz, std::nullopt);
  EXPECT_EQ(sound.governor, "performance");
  EXPECT_EQ(sound.coreThrottleCount, 0u);
  EXPECT_EQ(sound.packageThrottleCount, 18'446'744'073'709'551'615u);

  const ProcessorFrequency& bare = processors[2];
  EXPECT_EQ(bare.currentKHz, std::nullopt);
  EXPECT_EQ(bare.governor, std::nullopt);
}

TEST(HostCpufreqTest, MachinesWithoutTheSourcesHaveNoFigures) {
  // A virtual machine lists its processors but has no cpufreq and no
  // counters; a tree without sysfs lists none.
  const auto vm = Read("cpufreq/missing");
  ASSERT_EQ(NumbersOf(vm), (std::vector<unsigned>{0, 1}));
  for (const ProcessorFrequency& p : vm) {
    EXPECT_EQ(p.currentKHz, std::nullopt);
    EXPECT_EQ(p.minimumKHz, std::nullopt);
    EXPECT_EQ(p.maximumKHz, std::nullopt);
    EXPECT_EQ(p.governor, std::nullopt);
    EXPECT_EQ(p.coreThrottleCount, std::nullopt);
    EXPECT_EQ(p.hardwareMaximumKHz, std::nullopt);
    EXPECT_EQ(p.packageId, std::nullopt);
  }
  EXPECT_TRUE(Read("cpufreq/no-sysfs").empty());
  EXPECT_TRUE(Read("cpufreq/no-such-tree").empty());
}

TEST(HostBootTime, TheKernelsBootTimeOrNothing) {
  const auto boot = [](const std::string& tree) {
    return platform::host::ReadBootTime(SourceRoot(std::string(VELMAR_FIXTURES) + "/" + tree));
  };
  EXPECT_EQ(boot("machines/laptop-intel"), 1'767'261'600u);
  EXPECT_EQ(boot("cpufreq/no-sysfs"), std::nullopt) << "no /proc/stat";
  EXPECT_EQ(boot("cpufreq/garbage"), std::nullopt) << "btime that is no number";
}

}  // namespace
