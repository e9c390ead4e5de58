// The integer arithmetic of the monitor's handlers.
#pragma once

#include "sysinfo/types.h"

// A clock rate in MHz as a whole number, halves to the even neighbour. The
// component's rates stay within about ±43,000 MHz, well inside the range.
sysinfo::Integer RoundReading(sysinfo::Extended megahertz);

// a + b in signed 32-bit arithmetic; std::overflow_error when the sum does
// not fit.
sysinfo::Integer CheckedAdd(sysinfo::Integer a, sysinfo::Integer b);
