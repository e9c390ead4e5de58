#include "app/kernel_clock.h"

#include <algorithm>
#include <vector>

#include "platform/kernel.h"

namespace {

// The most records asked for: the kernel's own limit of processors.
constexpr platform::ULONG kMostRecords = 8192;
// What the records beyond the processors' keep: no processor's number.
constexpr platform::PROCESSOR_POWER_INFORMATION kUnfilled{0xFFFF'FFFFu, 0, 0, 0, 0, 0};

}  // namespace

std::optional<platform::PROCESSOR_POWER_INFORMATION> PowerInformationOf(platform::DWORD processor) {
  using namespace platform;
  // One record for each active processor; a count that went up since it
  // was asked is met by a larger buffer.
  ULONG count = std::clamp<ULONG>(GetActiveProcessorCount(ALL_PROCESSOR_GROUPS), 1, kMostRecords);
  std::vector<PROCESSOR_POWER_INFORMATION> records;
  for (;;) {
    records.assign(count, kUnfilled);
    const NTSTATUS status = CallNtPowerInformation(ProcessorInformation, nullptr, 0, records.data(),
                                                   count * static_cast<ULONG>(sizeof(PROCESSOR_POWER_INFORMATION)));
    if (status == STATUS_SUCCESS) break;
    if (status != STATUS_BUFFER_TOO_SMALL || count == kMostRecords) return std::nullopt;
    count = std::min(count * 2, kMostRecords);
  }
  const auto found =
      std::find_if(records.begin(), records.end(), [processor](const auto& r) { return r.Number == processor; });
  if (found == records.end()) return std::nullopt;
  return *found;
}

QString KernelClockText(const platform::PROCESSOR_POWER_INFORMATION& record) {
  if (record.CurrentMhz == 0) return {};
  QString text = QString("Kernel: %1 MHz").arg(record.CurrentMhz);
  if (record.MhzLimit == 0) return text;
  if (record.MaxMhz > record.MhzLimit)
    return text + QString(", limit %1 of %2 MHz").arg(record.MhzLimit).arg(record.MaxMhz);
  return text + QString(", limit %1 MHz").arg(record.MhzLimit);
}

QString KernelClockLine(platform::DWORD processor) {
  const auto record = PowerInformationOf(processor);
  return record ? KernelClockText(*record) : QString();
}
