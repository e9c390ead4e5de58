// The processors this process may run on, from the affinity it was given:
// taskset and containers hand out sets that need not hold processor 0.
#pragma once

#include <sched.h>

#include <vector>

namespace velmar::testing {

inline std::vector<unsigned> AllowedProcessors() {
  cpu_set_t set;
  std::vector<unsigned> cpus;
  if (sched_getaffinity(0, sizeof set, &set) != 0) return cpus;
  for (unsigned cpu = 0; cpu < CPU_SETSIZE; ++cpu)
    if (CPU_ISSET(cpu, &set)) cpus.push_back(cpu);
  return cpus;
}

}  // namespace velmar::testing
