// The processors' power information over recorded machines: each
// processor's clocks from its cpufreq files, in whole MHz, the record of a
// processor without them all zero, and the call's checks of its level and
// buffers.
#include <gtest/gtest.h>

#include <cstring>
#include <ostream>
#include <string>
#include <vector>

#include "platform/host/power/processor_power.h"
#include "platform/power.h"
#include "tests/recorded/recorded_machine.h"
#include "tests/unit/temporary_tree.h"

namespace {

using namespace platform;
using platform::host::ProcessorPowerReader;
using platform::host::SourceRoot;

ProcessorPowerReader ReaderOf(const std::string& tree) {
  return ProcessorPowerReader(SourceRoot(std::string(VELMAR_FIXTURES) + "/" + tree));
}

// A record no processor has, to tell what the call left as it was.
constexpr PROCESSOR_POWER_INFORMATION kUntouched{0xAAAA'AAAAu, 1, 2, 3, 4, 5};

bool Untouched(const PROCESSOR_POWER_INFORMATION& r) { return std::memcmp(&r, &kUntouched, sizeof r) == 0; }

struct Answer {
  NTSTATUS status = STATUS_UNSUCCESSFUL;
  std::vector<PROCESSOR_POWER_INFORMATION> records;
};

// The call with room for `room` records, which start untouched.
Answer Ask(PowerServices& power, std::size_t room) {
  Answer answer;
  answer.records.assign(room, kUntouched);
  answer.status = power.CallNtPowerInformation(
      ProcessorInformation, nullptr, 0, answer.records.data(),
      static_cast<ULONG>(answer.records.size() * sizeof(PROCESSOR_POWER_INFORMATION)));
  return answer;
}

std::vector<ULONG> NumbersOf(const std::vector<PROCESSOR_POWER_INFORMATION>& records) {
  std::vector<ULONG> numbers;
  for (const auto& r : records)
    if (!Untouched(r)) numbers.push_back(r.Number);
  return numbers;
}

TEST(ProcessorPower, AnIntelLaptopsClocksInWholeMegahertz) {
  ProcessorPowerReader power = ReaderOf("machines/laptop-intel");
  const Answer answer = Ask(power, 8);
  ASSERT_EQ(answer.status, STATUS_SUCCESS);
  EXPECT_EQ(NumbersOf(answer.records), (std::vector<ULONG>{0, 1, 2, 3, 4, 5, 6, 7}));
  const PROCESSOR_POWER_INFORMATION& cpu4 = answer.records[4];
  EXPECT_EQ(cpu4.CurrentMhz, 4100u) << "scaling_cur_freq";
  EXPECT_EQ(cpu4.MaxMhz, 4700u) << "cpuinfo_max_freq";
  EXPECT_EQ(cpu4.MhzLimit, 4700u) << "scaling_max_freq";
  EXPECT_EQ(cpu4.MaxIdleState, 0u);
  EXPECT_EQ(cpu4.CurrentIdleState, 0u);
  EXPECT_EQ(answer.records[6].CurrentMhz, 400u) << "400107 kHz, truncated";
  EXPECT_EQ(answer.records[0].CurrentMhz, 1394u) << "1394623 kHz, truncated";
}

TEST(ProcessorPower, AnAmdDesktopInTheKernelsOrderWithABoostAboveItsHighestClock) {
  ProcessorPowerReader power = ReaderOf("machines/desktop-amd");
  const Answer answer = Ask(power, 32);
  ASSERT_EQ(answer.status, STATUS_SUCCESS);
  std::vector<ULONG> expected(32);
  for (ULONG i = 0; i < 32; ++i) expected[i] = i;
  EXPECT_EQ(NumbersOf(answer.records), expected) << "cpu10 after cpu9";
  // acpi-cpufreq's highest clock leaves out the boost the processor runs at.
  EXPECT_EQ(answer.records[2].CurrentMhz, 4049u);
  EXPECT_EQ(answer.records[2].MaxMhz, 3400u);
  EXPECT_EQ(answer.records[2].MhzLimit, 3400u);
}

// A virtual machine's processors have no cpufreq files: their records hold
// their numbers and zeros, not known; a garbled figure is not known either.
TEST(ProcessorPower, FiguresTheMachineDoesNotGiveReadZero) {
  ProcessorPowerReader vm = ReaderOf("cpufreq/missing");
  const Answer none = Ask(vm, 2);
  ASSERT_EQ(none.status, STATUS_SUCCESS);
  EXPECT_EQ(NumbersOf(none.records), (std::vector<ULONG>{0, 1}));
  for (const auto& r : none.records) {
    EXPECT_EQ(r.CurrentMhz, 0u) << r.Number;
    EXPECT_EQ(r.MaxMhz, 0u) << r.Number;
    EXPECT_EQ(r.MhzLimit, 0u) << r.Number;
  }

  ProcessorPowerReader garbled = ReaderOf("cpufreq/garbage");
  const Answer some = Ask(garbled, 3);
  ASSERT_EQ(some.status, STATUS_SUCCESS);
  EXPECT_EQ(NumbersOf(some.records), (std::vector<ULONG>{0, 2, 10}));
  EXPECT_EQ(some.records[0].CurrentMhz, 0u) << "1.4 GHz";
  EXPECT_EQ(some.records[0].MhzLimit, 0u) << "beyond 64 bits";
  EXPECT_EQ(some.records[1].CurrentMhz, 2800u);
  EXPECT_EQ(some.records[1].MhzLimit, 4700u);
  EXPECT_EQ(some.records[1].MaxMhz, 0u) << "no cpuinfo_max_freq";
}

// A made-up machine: processor 1 taken offline, processor 2 limited below
// its highest clock, processor 3 with figures beyond the record's 32 bits.
TEST(ProcessorPower, OfflineProcessorsAreLeftOutAndLimitsAndOverflowsAreTheKernels) {
  velmar::testing::TemporaryTree tree;
  ASSERT_TRUE(tree.ok());
  const std::string cpu = "/sys/devices/system/cpu/cpu";
  const auto clocks = [&](int n, const char* current, const char* limit, const char* highest) {
    tree.Write(cpu + std::to_string(n) + "/cpufreq/scaling_cur_freq", current);
    tree.Write(cpu + std::to_string(n) + "/cpufreq/scaling_max_freq", limit);
    tree.Write(cpu + std::to_string(n) + "/cpufreq/cpuinfo_max_freq", highest);
  };
  clocks(0, "3400000\n", "4700000\n", "4700000\n");
  tree.Write(cpu + "1/online", "0\n");
  tree.Write(cpu + "2/online", "1\n");
  clocks(2, "1800000\n", "2000000\n", "4700000\n");
  tree.Write(cpu + "3/online", "garbled\n");
  // 5,000,000,000 MHz in kHz, beyond the record's field; then the largest
  // that fits.
  clocks(3, "5000000000000\n", "4294967295999\n", "999\n");

  ProcessorPowerReader power{SourceRoot(tree.Root())};
  const Answer answer = Ask(power, 4);
  ASSERT_EQ(answer.status, STATUS_SUCCESS);
  EXPECT_EQ(NumbersOf(answer.records), (std::vector<ULONG>{0, 2, 3})) << "an online state that does not read runs";
  EXPECT_EQ(answer.records[1].CurrentMhz, 1800u);
  EXPECT_EQ(answer.records[1].MhzLimit, 2000u);
  EXPECT_EQ(answer.records[1].MaxMhz, 4700u);
  EXPECT_EQ(answer.records[2].CurrentMhz, 0u) << "beyond 32 bits";
  EXPECT_EQ(answer.records[2].MhzLimit, 4'294'967'295u) << "the largest that fits";
  EXPECT_EQ(answer.records[2].MaxMhz, 0u) << "999 kHz is under one MHz";
  EXPECT_TRUE(Untouched(answer.records[3])) << "three records, the fourth left as it was";
}

// The call's checks, on a machine of eight processors: every one that fails
// writes nothing.
struct CallCase {
  const char* name;
  friend std::ostream& operator<<(std::ostream& out, const CallCase& c) { return out << c.name; }
  int level;
  bool input;
  std::size_t room;  // records the buffer holds
  bool nullOutput;
  ULONG length;  // with a null output: its length
  NTSTATUS status;
};

class ProcessorPowerCall : public ::testing::TestWithParam<CallCase> {};

TEST_P(ProcessorPowerCall, ChecksLevelInputAndRoom) {
  const CallCase& c = GetParam();
  ProcessorPowerReader power = ReaderOf("machines/laptop-intel");
  std::vector<PROCESSOR_POWER_INFORMATION> buffer(c.room, kUntouched);
  int input = 0;
  const NTSTATUS status = c.nullOutput
      ? power.CallNtPowerInformation(static_cast<POWER_INFORMATION_LEVEL>(c.level), c.input ? &input : nullptr,
                                     c.input ? sizeof input : 0, nullptr, c.length)
      : power.CallNtPowerInformation(static_cast<POWER_INFORMATION_LEVEL>(c.level), c.input ? &input : nullptr,
                                     c.input ? sizeof input : 0, buffer.data(),
                                     static_cast<ULONG>(buffer.size() * sizeof(PROCESSOR_POWER_INFORMATION)));
  EXPECT_EQ(status, c.status);
  const std::size_t written = status == STATUS_SUCCESS ? 8 : 0;
  for (std::size_t i = 0; i < buffer.size(); ++i) EXPECT_EQ(Untouched(buffer[i]), i >= written) << "record " << i;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ProcessorPowerCall,
    ::testing::Values(CallCase{"RoomForEvery", ProcessorInformation, false, 8, false, 0, STATUS_SUCCESS},
                      CallCase{"RoomToSpare", ProcessorInformation, false, 10, false, 0, STATUS_SUCCESS},
                      CallCase{"OneRecordShort", ProcessorInformation, false, 7, false, 0, STATUS_BUFFER_TOO_SMALL},
                      CallCase{"NoBuffer", ProcessorInformation, false, 0, true, 0, STATUS_BUFFER_TOO_SMALL},
                      CallCase{"ALengthWithoutABuffer", ProcessorInformation, false, 0, true, 8 * 24,
                               STATUS_INVALID_PARAMETER},
                      CallCase{"AnInputGiven", ProcessorInformation, true, 8, false, 0, STATUS_INVALID_PARAMETER},
                      CallCase{"TheSystemsPowerInformation", 12, false, 8, false, 0, STATUS_INVALID_PARAMETER},
                      CallCase{"TheBatteryState", 5, false, 8, false, 0, STATUS_INVALID_PARAMETER}),
    [](const auto& test) { return std::string(test.param.name); });

// A buffer one byte short of the records holds one record less.
TEST(ProcessorPower, ALengthOneByteShortIsTooSmall) {
  ProcessorPowerReader power = ReaderOf("machines/laptop-intel");
  std::vector<PROCESSOR_POWER_INFORMATION> buffer(8, kUntouched);
  EXPECT_EQ(power.CallNtPowerInformation(ProcessorInformation, nullptr, 0, buffer.data(), 8 * 24 - 1),
            STATUS_BUFFER_TOO_SMALL);
  EXPECT_TRUE(Untouched(buffer[0]));
}

// A tree that lists no processor tells of none: the call fails rather than
// leave the buffer to be read as records.
TEST(ProcessorPower, AMachineWithoutProcessorsListedFails) {
  ProcessorPowerReader power = ReaderOf("cpufreq/no-sysfs");
  const Answer answer = Ask(power, 4);
  EXPECT_EQ(answer.status, STATUS_UNSUCCESSFUL);
  for (const auto& r : answer.records) EXPECT_TRUE(Untouched(r));
}

// The host machine over a recorded tree answers the call from that tree,
// as the component's calls reach it.
TEST(ProcessorPower, TheRootedHostMachineAnswersFromItsTree) {
  const auto recorded = velmar::recorded::LoadRecordedMachine(velmar::recorded::MachinesFolder() + "/laptop-intel");
  fake::FakeMachine scripted;
  velmar::recorded::Script(scripted);
  velmar::recorded::RecordedHost host(scripted, recorded);
  const ScopedMachine installed(host.Services());
  std::vector<PROCESSOR_POWER_INFORMATION> records(8, kUntouched);
  ASSERT_EQ(CallNtPowerInformation(ProcessorInformation, nullptr, 0, records.data(), 8 * 24), STATUS_SUCCESS);
  EXPECT_EQ(records[4].CurrentMhz, 4100u);
  EXPECT_EQ(records[7].Number, 7u);
}

}  // namespace
