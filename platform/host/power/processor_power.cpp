#include "platform/host/power/processor_power.h"

#include <cstdint>
#include <optional>

#include "platform/power_answer.h"

namespace platform::host {
namespace {

// A clock in kHz as the record's whole MHz. One beyond the record's 32 bits
// (over 4 billion MHz) is no clock a processor runs at: the file holds
// something else, and the figure is not known.
ULONG MhzOf(const Fact<std::uint64_t>& kHz) {
  if (!kHz.value) return 0;
  const std::uint64_t mhz = *kHz.value / 1000;
  return mhz > 0xFFFF'FFFFu ? 0 : static_cast<ULONG>(mhz);
}

}  // namespace

PROCESSOR_POWER_INFORMATION PowerRecordOf(const ProcessorClocks& clocks) {
  PROCESSOR_POWER_INFORMATION record{};
  record.Number = clocks.cpu;
  record.MaxMhz = MhzOf(clocks.hardwareMaximumKHz);
  record.CurrentMhz = MhzOf(clocks.currentKHz);
  record.MhzLimit = MhzOf(clocks.maximumKHz);
  // Linux's cpuidle lists a processor's idle states, but numbers them its
  // own way, and what state a processor is in has no file: a processor
  // reading it is running. Both stay 0, as for a processor the platform
  // knows no idle states of.
  record.MaxIdleState = 0;
  record.CurrentIdleState = 0;
  return record;
}

std::vector<PROCESSOR_POWER_INFORMATION> PowerRecordsOf(const std::vector<ProcessorClocks>& processors) {
  std::vector<PROCESSOR_POWER_INFORMATION> records;
  for (const ProcessorClocks& p : processors)
    if (p.online.value.value_or(true)) records.push_back(PowerRecordOf(p));
  return records;
}

NTSTATUS ProcessorPowerReader::CallNtPowerInformation(POWER_INFORMATION_LEVEL level, PVOID input, ULONG inputLength,
                                                      PVOID output, ULONG outputLength) {
  return AnswerProcessorInformation(level, input, inputLength, output, outputLength,
                                    [this] { return PowerRecordsOf(ReadProcessorClocks(root_)); });
}

}  // namespace platform::host
