// How every power service answers CallNtPowerInformation, whatever machine
// its records come from: the call's checks of level and buffers, and the
// records copied out.
#pragma once

#include <functional>
#include <vector>

#include "platform/power.h"

namespace platform {

// The answer to a call with these arguments, the records (one for each
// processor, in order) read only where the call is well formed. No records
// at all, a machine that tells of no processor, is STATUS_UNSUCCESSFUL: a
// success would leave the caller's buffer as it was, to be read as records.
NTSTATUS AnswerProcessorInformation(POWER_INFORMATION_LEVEL level, PVOID input, ULONG inputLength, PVOID output,
                                    ULONG outputLength,
                                    const std::function<std::vector<PROCESSOR_POWER_INFORMATION>()>& records);

}  // namespace platform
