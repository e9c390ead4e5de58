// The median the benchmarks print: the middle value, or the mean of the two
// middle ones; 0 for no values.
#pragma once

#include <algorithm>
#include <vector>

namespace velmar::bench {

inline double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const std::size_t n = values.size();
  if (n == 0) return 0;
  return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

}  // namespace velmar::bench
