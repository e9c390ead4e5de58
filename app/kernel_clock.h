// The system's own view of a processor's clock, beside the monitor's
// reading: the clock its power management reports for the processor now,
// and the limit it sets, from the processors' power information.
#pragma once

#include <QString>
#include <optional>

#include "platform/power.h"

// The record of `processor` (numbered across groups, as the core clock is
// read on it); nothing where the system gives none.
std::optional<platform::PROCESSOR_POWER_INFORMATION> PowerInformationOf(platform::DWORD processor);

// "Kernel: 3400 MHz, limit 4700 MHz", or with a limit below the highest
// clock "Kernel: 1800 MHz, limit 2000 of 4700 MHz"; "Kernel: 3400 MHz"
// without a limit. Empty where the record knows no clock now.
QString KernelClockText(const platform::PROCESSOR_POWER_INFORMATION& record);

// The line for `processor` as the tooltip shows it: empty where there is
// no record or it knows no clock now.
QString KernelClockLine(platform::DWORD processor);
