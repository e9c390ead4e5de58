/*
 * Translates between priority values and Linux niceness or scheduling policy by calculation alone,
 * without touching any thread. Callers read the scheduling, pass it in and apply the result
 * themselves.
 */
#include "platform/host/kernel/priority_model.h"

namespace platform::host {

bool IsPriorityClass(DWORD priorityClass) {
  switch (priorityClass) {
    case IDLE_PRIORITY_CLASS:
    case BELOW_NORMAL_PRIORITY_CLASS:
    case NORMAL_PRIORITY_CLASS:
    case ABOVE_NORMAL_PRIORITY_CLASS:
    case HIGH_PRIORITY_CLASS:
    case REALTIME_PRIORITY_CLASS:
      return true;
    default:
      return false;
  }
}

bool IsThreadPriority(int priority) {
  return priority == THREAD_PRIORITY_IDLE || priority == THREAD_PRIORITY_TIME_CRITICAL ||
         (priority >= THREAD_PRIORITY_LOWEST && priority <= THREAD_PRIORITY_HIGHEST);
}

DWORD PriorityClassOfNice(int nice) {
  // The tests run from the highest niceness down, so each needs only its lower bound: 7 fails this
  // one and passes the next.
  if (nice >= 15) return IDLE_PRIORITY_CLASS;
  if (nice >= 5) return BELOW_NORMAL_PRIORITY_CLASS;
  if (nice >= -4) return NORMAL_PRIORITY_CLASS;
  if (nice >= -9) return ABOVE_NORMAL_PRIORITY_CLASS;
  return HIGH_PRIORITY_CLASS;
}

// Each niceness reads back through PriorityClassOfNice as its own class, except that of real time:
// -20 reads back as high.
int NiceOfPriorityClass(DWORD priorityClass) {
  switch (priorityClass) {
    case IDLE_PRIORITY_CLASS: return 19;
    case BELOW_NORMAL_PRIORITY_CLASS: return 10;
    case ABOVE_NORMAL_PRIORITY_CLASS: return -5;
    case HIGH_PRIORITY_CLASS: return -10;
    case REALTIME_PRIORITY_CLASS: return -20;
    default: return 0;
  }
}

int HighestFifoPriorityAllowed(bool privileged, rlim_t softLimit, int maxPriority) {
  if (maxPriority <= 0) return 0;
  if (privileged || softLimit == RLIM_INFINITY || softLimit >= static_cast<rlim_t>(maxPriority)) return maxPriority;
  // The limit is below maxPriority here, so the cast cannot overflow.
  return static_cast<int>(softLimit);
}

int ThreadPriorityOfPolicy(int policy, int rtPriority, int maxRtPriority) {
  switch (policy) {
    case SCHED_FIFO:
    case SCHED_RR:
      // With a maximum of 99, priority 99 reads as time critical and 98 as highest.
      return rtPriority >= maxRtPriority ? THREAD_PRIORITY_TIME_CRITICAL : THREAD_PRIORITY_HIGHEST;
    case SCHED_IDLE:
      return THREAD_PRIORITY_IDLE;
    default:
      return THREAD_PRIORITY_NORMAL;
  }
}

}  // namespace platform::host
