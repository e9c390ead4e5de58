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

using platform::host::ProcessorClocks;
using platform::host::ReadProcessorClocks;
using platform::host::SourceRoot;

std::vector<ProcessorClocks> Read(const std::string& tree) {
  return ReadProcessorClocks(SourceRoot(std::string(VELMAR_FIXTURES) + "/" + tree));
}

std::vector<unsigned> NumbersOf(const std::vector<ProcessorClocks>& processors) {
  std::vector<unsigned> numbers;
  for (const auto& p : processors) numbers.push_back(p.cpu);
  return numbers;
}

TEST(HostCpufreqTest, IntelLaptopUnderIntelPstateWithThrottleCounts) {
  const auto processors = Read("machines/laptop-intel");
  ASSERT_EQ(NumbersOf(processors), (std::vector<unsigned>{0, 1, 2, 3, 4, 5, 6, 7}));
  const ProcessorClocks& cpu4 = processors[4];
  EXPECT_EQ(cpu4.currentKHz.value, 4'100'000u);
  EXPECT_EQ(cpu4.minimumKHz.value, 400'000u);
  EXPECT_EQ(cpu4.maximumKHz.value, 4'700'000u);
  EXPECT_EQ(cpu4.baseKHz.value, 2'800'000u);
  EXPECT_EQ(cpu4.governor.value, "powersave");
  EXPECT_EQ(cpu4.driver.value, "intel_pstate");
  EXPECT_EQ(cpu4.coreThrottleCount.value, 23u);
  EXPECT_EQ(cpu4.packageThrottleCount.value, 286u);
  EXPECT_EQ(processors[6].currentKHz.value, 400'107u);
  EXPECT_EQ(cpu4.hardwareMinimumKHz.value, 400'000u);
  EXPECT_EQ(cpu4.hardwareMaximumKHz.value, 4'700'000u);
  // Two processors to a core, one package: the counts that processors of
  // one core or package share are theirs.
  for (const ProcessorClocks& p : processors) {
    EXPECT_EQ(p.packageId.value, 0u) << p.cpu;
    EXPECT_EQ(p.coreId.value, p.cpu / 2) << p.cpu;
  }
  EXPECT_EQ(processors[4].coreThrottleCount.value, processors[5].coreThrottleCount.value);
}

TEST(HostCpufreqTest, AmdDesktopUnderAcpiCpufreqHasNoBaseClockNorThrottleCounts) {
  const auto processors = Read("machines/desktop-amd");
  ASSERT_EQ(processors.size(), 32u);
  // In the kernel's order: cpu10 comes after cpu9, not after cpu1.
  for (unsigned i = 0; i < processors.size(); ++i) EXPECT_EQ(processors[i].cpu, i);
  for (const ProcessorClocks& p : processors) {
    EXPECT_TRUE(p.currentKHz.Known());
    EXPECT_EQ(p.minimumKHz.value, 2'200'000u);
    EXPECT_EQ(p.maximumKHz.value, 3'400'000u);
    EXPECT_EQ(p.baseKHz.value, std::nullopt);
    EXPECT_EQ(p.governor.value, "schedutil");
    EXPECT_EQ(p.driver.value, "acpi-cpufreq");
    EXPECT_EQ(p.coreThrottleCount.value, std::nullopt);
    EXPECT_EQ(p.packageThrottleCount.value, std::nullopt);
  }
}

TEST(HostCpufreqTest, GarbledFiguresAreAbsentAndSoundOnesBesideThemAreRead) {
  const auto processors = Read("cpufreq/garbage");
  // cpufoo, cpu and cpu-1 are no processors.
  ASSERT_EQ(NumbersOf(processors), (std::vector<unsigned>{0, 2, 10}));

  const ProcessorClocks& garbled = processors[0];
  EXPECT_EQ(garbled.currentKHz.value, std::nullopt) << "1.4 GHz";
  EXPECT_EQ(garbled.minimumKHz.value, std::nullopt) << "negative";
  EXPECT_EQ(garbled.maximumKHz.value, std::nullopt) << "beyond 64 bits";
  EXPECT_EQ(garbled.baseKHz.value, std::nullopt) << "empty";
  EXPECT_EQ(garbled.governor.value, std::nullopt) << "two words";
  EXPECT_EQ(garbled.driver.value, std::nullopt) << "a control character";
  EXPECT_EQ(garbled.coreThrottleCount.value, std::nullopt) << "two numbers";
  EXPECT_EQ(garbled.packageThrottleCount.value, std::nullopt) << "a directory";

  const ProcessorClocks& sound = processors[1];
  EXPECT_EQ(sound.currentKHz.value, 2'800'000u);
  EXPECT_EQ(sound.minimumKHz.value, 400'000u);
  EXPECT_EQ(sound.maximumKHz.value, 4'700'000u);
  EXPECT_EQ(sound.baseKHz.value, std::nullopt);
  EXPECT_EQ(sound.governor.value, "performance");
  EXPECT_EQ(sound.coreThrottleCount.value, 0u);
  EXPECT_EQ(sound.packageThrottleCount.value, 18'446'744'073'709'551'615u);

  const ProcessorClocks& bare = processors[2];
  EXPECT_EQ(bare.currentKHz.value, std::nullopt);
  EXPECT_EQ(bare.governor.value, std::nullopt);
}

// Each figure names the file it came from, or why it has none: a file that
// is missing, one that is no regular file, and one that reads but holds no
// such figure.
TEST(HostCpufreqTest, EachFigureTellsItsFileOrWhyItHasNone) {
  const auto laptop = Read("machines/laptop-intel");
  ASSERT_FALSE(laptop.empty());
  EXPECT_EQ(laptop[0].currentKHz.origin, "/sys/devices/system/cpu/cpu0/cpufreq/scaling_cur_freq");
  EXPECT_EQ(laptop[0].driver.origin, "/sys/devices/system/cpu/cpu0/cpufreq/scaling_driver");

  const auto amd = Read("machines/desktop-amd");
  ASSERT_FALSE(amd.empty());
  EXPECT_EQ(amd[0].baseKHz.origin, "/sys/devices/system/cpu/cpu0/cpufreq/base_frequency is missing");

  const auto garbled = Read("cpufreq/garbage");
  ASSERT_FALSE(garbled.empty());
  EXPECT_EQ(garbled[0].currentKHz.origin,
            "/sys/devices/system/cpu/cpu0/cpufreq/scaling_cur_freq does not hold what it should");
  EXPECT_EQ(garbled[0].packageThrottleCount.origin,
            "/sys/devices/system/cpu/cpu0/thermal_throttle/package_throttle_count does not hold what it should");
}

TEST(HostCpufreqTest, MachinesWithoutTheSourcesHaveNoFigures) {
  // A virtual machine lists its processors but has no cpufreq and no
  // counters; a tree without sysfs lists none.
  const auto vm = Read("cpufreq/missing");
  ASSERT_EQ(NumbersOf(vm), (std::vector<unsigned>{0, 1}));
  for (const ProcessorClocks& p : vm) {
    EXPECT_EQ(p.currentKHz.value, std::nullopt);
    EXPECT_EQ(p.minimumKHz.value, std::nullopt);
    EXPECT_EQ(p.maximumKHz.value, std::nullopt);
    EXPECT_EQ(p.governor.value, std::nullopt);
    EXPECT_EQ(p.coreThrottleCount.value, std::nullopt);
    EXPECT_EQ(p.hardwareMaximumKHz.value, std::nullopt);
    EXPECT_EQ(p.packageId.value, std::nullopt);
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
