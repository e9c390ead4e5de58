// The scripted processors' power information: by default one record for
// each active processor of the fake kernel at the fake processor's clock;
// scripted figures per processor; a scripted failure; and the platform's
// checks of the call, as the host answers them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/fake/fake_machine.h"
#include "platform/power.h"

namespace {

using namespace platform;

std::vector<PROCESSOR_POWER_INFORMATION> Records(std::size_t room, NTSTATUS expected = STATUS_SUCCESS) {
  std::vector<PROCESSOR_POWER_INFORMATION> records(room, PROCESSOR_POWER_INFORMATION{99, 99, 99, 99, 99, 99});
  EXPECT_EQ(CallNtPowerInformation(ProcessorInformation, nullptr, 0, records.data(),
                                   static_cast<ULONG>(room * sizeof(PROCESSOR_POWER_INFORMATION))),
            expected);
  return records;
}

TEST(FakePower, ByDefaultEachActiveProcessorRunsAtTheProcessorsClock) {
  fake::FakeMachine machine;
  machine.processor.coreClockMHz = 2'899.6L;
  const auto one = Records(1);
  EXPECT_EQ(one[0].Number, 0u);
  EXPECT_EQ(one[0].CurrentMhz, 2'900u);
  EXPECT_EQ(one[0].MaxMhz, 2'900u);
  EXPECT_EQ(one[0].MhzLimit, 2'900u);
  EXPECT_EQ(one[0].MaxIdleState, 0u);
  EXPECT_EQ(one[0].CurrentIdleState, 0u);

  // Processors 0, 2 and 3, of which 2 went offline; each at its own clock.
  machine.kernel.systemAffinityMask = 0b1101;
  machine.kernel.goneOffline = 0b0100;
  machine.processor.coreClock = [](DWORD processor, std::int64_t) { return 1'000.0L + processor; };
  ASSERT_EQ(GetActiveProcessorCount(ALL_PROCESSOR_GROUPS), 2u);
  Records(1, STATUS_BUFFER_TOO_SMALL);
  const auto two = Records(2);
  EXPECT_EQ(two[0].Number, 0u);
  EXPECT_EQ(two[0].CurrentMhz, 1'000u);
  EXPECT_EQ(two[1].Number, 3u);
  EXPECT_EQ(two[1].CurrentMhz, 1'003u);
  // A clock that runs no chain is no clock the system knows.
  machine.processor.coreClock = [](DWORD, std::int64_t) { return 0.0L; };
  EXPECT_EQ(Records(2)[1].CurrentMhz, 0u);
  EXPECT_EQ(machine.power.calls,
            (std::vector<std::string>{"CallNtPowerInformation(11, 24)", "CallNtPowerInformation(11, 24)",
                                      "CallNtPowerInformation(11, 48)", "CallNtPowerInformation(11, 48)"}));
}

TEST(FakePower, ScriptedProcessorsGiveTheirFiguresAndTheOthersTheClock) {
  fake::FakeMachine machine;
  machine.kernel.systemAffinityMask = 0b11;
  machine.power.clocks[1] = {1'800, 4'700, 2'000};
  const auto records = Records(2);
  EXPECT_EQ(records[0].CurrentMhz, 450u) << "the processor's default clock";
  EXPECT_EQ(records[1].Number, 1u);
  EXPECT_EQ(records[1].CurrentMhz, 1'800u);
  EXPECT_EQ(records[1].MaxMhz, 4'700u);
  EXPECT_EQ(records[1].MhzLimit, 2'000u);
  // A machine without figures, as a virtual machine without cpufreq.
  machine.power.clocks[0] = {};
  EXPECT_EQ(Records(2)[0].CurrentMhz, 0u);
  EXPECT_EQ(Records(2)[0].MhzLimit, 0u);
}

TEST(FakePower, FailsAsScriptedOrAsThePlatformDoesAndThenWritesNothing) {
  fake::FakeMachine machine;
  machine.power.failure = STATUS_UNSUCCESSFUL;
  EXPECT_EQ(Records(4, STATUS_UNSUCCESSFUL)[0].Number, 99u);
  machine.power.failure = STATUS_SUCCESS;
  EXPECT_EQ(CallNtPowerInformation(ProcessorInformation, nullptr, 0, nullptr, 0), STATUS_BUFFER_TOO_SMALL);
  PROCESSOR_POWER_INFORMATION record{99, 99, 99, 99, 99, 99};
  EXPECT_EQ(CallNtPowerInformation(static_cast<POWER_INFORMATION_LEVEL>(12), nullptr, 0, &record, sizeof record),
            STATUS_INVALID_PARAMETER);
  EXPECT_EQ(record.Number, 99u);
  // No active processor at all: nothing to tell.
  machine.kernel.goneOffline = 0b1;
  EXPECT_EQ(Records(1, STATUS_UNSUCCESSFUL)[0].Number, 99u);
}

}  // namespace
