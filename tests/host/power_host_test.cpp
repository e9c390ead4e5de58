// The processors' power information of this machine, compared with what
// lscpu reports: one record for each online processor, as many as the
// active processor count, with the highest clock lscpu gives (none where
// the machine has no cpufreq driver, as in most virtual machines).
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "platform/host/host_services.h"
#include "platform/kernel.h"
#include "platform/power.h"
#include "tests/host/shell.h"

namespace {

using namespace platform;
using velmar::testing::Shell;

struct ListedProcessor {
  ULONG number = 0;
  ULONG maxMhz = 0;  // lscpu's highest clock, truncated; 0 where it gives none
};

// lscpu's online processors, "0,4700.0000" or "3," a line.
std::vector<ListedProcessor> ListedByLscpu() {
  std::vector<ListedProcessor> listed;
  std::istringstream lines(Shell("lscpu -p=CPU,MAXMHZ 2>/dev/null"));
  for (std::string line; std::getline(lines, line);) {
    if (line.empty() || line[0] == '#') continue;
    ListedProcessor p;
    const std::size_t comma = line.find(',');
    p.number = static_cast<ULONG>(std::stoul(line.substr(0, comma)));
    if (comma != std::string::npos && comma + 1 < line.size())
      p.maxMhz = static_cast<ULONG>(std::stod(line.substr(comma + 1)));
    listed.push_back(p);
  }
  return listed;
}

TEST(PowerHost, OneRecordForEachOnlineProcessorWithLscpusHighestClock) {
  const std::vector<ListedProcessor> listed = ListedByLscpu();
  if (listed.empty()) GTEST_SKIP() << "lscpu lists no processors here";
  const DWORD active = HostKernel().GetActiveProcessorCount(ALL_PROCESSOR_GROUPS);
  ASSERT_EQ(active, listed.size());

  std::vector<PROCESSOR_POWER_INFORMATION> records(active + 1, PROCESSOR_POWER_INFORMATION{~0u, 0, 0, 0, 0, 0});
  const auto size = [](std::size_t n) { return static_cast<ULONG>(n * sizeof(PROCESSOR_POWER_INFORMATION)); };
  EXPECT_EQ(HostPower().CallNtPowerInformation(ProcessorInformation, nullptr, 0, records.data(), size(active - 1)),
            STATUS_BUFFER_TOO_SMALL);
  ASSERT_EQ(HostPower().CallNtPowerInformation(ProcessorInformation, nullptr, 0, records.data(), size(active + 1)),
            STATUS_SUCCESS);
  for (std::size_t i = 0; i < listed.size(); ++i) {
    EXPECT_EQ(records[i].Number, listed[i].number) << i;
    EXPECT_EQ(records[i].MaxMhz, listed[i].maxMhz) << "processor " << listed[i].number;
    // Without a highest clock there is no cpufreq driver, and no clock now.
    if (listed[i].maxMhz == 0) {
      EXPECT_EQ(records[i].CurrentMhz, 0u) << "processor " << listed[i].number;
    }
    EXPECT_LE(records[i].MhzLimit, records[i].MaxMhz) << "processor " << listed[i].number;
  }
  EXPECT_EQ(records[active].Number, ~0u) << "no record beyond the active processors";
}

}  // namespace
