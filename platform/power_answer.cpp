#include "platform/power_answer.h"

#include <cstring>

namespace platform {

NTSTATUS AnswerProcessorInformation(POWER_INFORMATION_LEVEL level, PVOID input, ULONG inputLength, PVOID output,
                                    ULONG outputLength,
                                    const std::function<std::vector<PROCESSOR_POWER_INFORMATION>()>& records) {
  // The level takes no input. What the platform does with one given is not
  // documented; it is refused here rather than ignored.
  if (level != ProcessorInformation || input != nullptr || inputLength != 0) return STATUS_INVALID_PARAMETER;
  // A length with no buffer behind it has nowhere to be written.
  if (output == nullptr && outputLength != 0) return STATUS_INVALID_PARAMETER;
  const std::vector<PROCESSOR_POWER_INFORMATION> all = records();
  if (all.empty()) return STATUS_UNSUCCESSFUL;
  const std::size_t size = all.size() * sizeof(PROCESSOR_POWER_INFORMATION);
  if (outputLength < size) return STATUS_BUFFER_TOO_SMALL;
  // The caller's buffer need not be aligned for the records.
  std::memcpy(output, all.data(), size);
  return STATUS_SUCCESS;
}

}  // namespace platform
