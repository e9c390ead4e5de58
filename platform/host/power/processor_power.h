// The processors' power information read from a Linux machine: each
// processor's clocks as its cpufreq driver reports them, below a source
// root, so that recorded trees of other machines answer as this one does.
#pragma once

#include <vector>

#include "platform/host/facts/processor_clocks.h"
#include "platform/host/facts/source_root.h"
#include "platform/power.h"

namespace platform::host {

// One processor's record, rendered from its clock figures: the clock now
// from scaling_cur_freq, the highest it can reach from cpuinfo_max_freq, the
// highest the kernel lets it run at from scaling_max_freq, in whole MHz
// (kHz / 1000, truncated). A figure the machine does not give reads 0, the
// record's "not known": a processor without a cpufreq driver, as in most
// virtual machines and containers, has a record of its number and zeros.
PROCESSOR_POWER_INFORMATION PowerRecordOf(const ProcessorClocks& clocks);

// The records of every processor the kernel runs, in its order: those
// taken offline are left out, as the platform counts only active
// processors (GetActiveProcessorCount).
std::vector<PROCESSOR_POWER_INFORMATION> PowerRecordsOf(const std::vector<ProcessorClocks>& processors);

class ProcessorPowerReader final : public PowerServices {
 public:
  explicit ProcessorPowerReader(SourceRoot root) : root_(std::move(root)) {}

  // Reads the figures afresh at every call: the clocks change all the time.
  NTSTATUS CallNtPowerInformation(POWER_INFORMATION_LEVEL level, PVOID input, ULONG inputLength, PVOID output,
                                  ULONG outputLength) override;

 private:
  SourceRoot root_;
};

}  // namespace platform::host
