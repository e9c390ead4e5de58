// How the platform's priority classes and thread priorities map onto Linux
// scheduling.
//
// Linux has no process-wide priority: niceness and scheduling policy belong to
// each thread. The class is therefore kept as the niceness of the calling
// thread, and the thread priority as its scheduling policy. The real-time
// class together with a time-critical thread becomes SCHED_FIFO at the highest
// priority the thread may have: the maximum with the right to any, else its
// real-time allowance; without either the thread keeps the lowest niceness it
// may have.
#pragma once

#include <sched.h>
#include <sys/resource.h>

#include "platform/win32_types.h"

namespace platform::host {

// The scheduling attributes of one thread that priorities map onto.
struct ThreadScheduling {
  int nice = 0;
  int policy = SCHED_OTHER;
  int rtPriority = 0;
};

// The same scheduling policy at the same real-time priority; the thread
// priority maps onto these alone, the niceness belongs to the class.
inline bool SamePolicy(const ThreadScheduling& a, const ThreadScheduling& b) {
  return a.policy == b.policy && a.rtPriority == b.rtPriority;
}

bool IsPriorityClass(DWORD priorityClass);
bool IsThreadPriority(int priority);

// The class whose niceness band holds `nice`; never the real-time class,
// which no niceness alone expresses.
DWORD PriorityClassOfNice(int nice);

// The niceness a class asks for when the thread is not already in its band.
int NiceOfPriorityClass(DWORD priorityClass);

// The highest SCHED_FIFO priority a thread may take, 0 for none: the maximum
// with the right to any (CAP_SYS_NICE), else the soft RLIMIT_RTPRIO limit,
// which the kernel honours up to the maximum.
int HighestFifoPriorityAllowed(bool privileged, rlim_t softLimit, int maxPriority);

// The thread priority that a scheduling policy expresses.
int ThreadPriorityOfPolicy(int policy, int rtPriority, int maxRtPriority);

}  // namespace platform::host
