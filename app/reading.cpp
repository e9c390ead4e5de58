#include "app/reading.h"

#include <cmath>
#include <stdexcept>

sysinfo::Integer RoundReading(sysinfo::Extended megahertz) {
  // llrint rounds in the current mode, which is to nearest, halves to even.
  return static_cast<sysinfo::Integer>(std::llrint(megahertz));
}

sysinfo::Integer CheckedAdd(sysinfo::Integer a, sysinfo::Integer b) {
  sysinfo::Integer sum = 0;
  if (__builtin_add_overflow(a, b, &sum)) throw std::overflow_error("Integer overflow");
  return sum;
}
