// Kernel services: process and thread priority, the processors a thread may
// run on, a thread's processor time, sleeping and the high-resolution
// performance counter.
#pragma once

#include <cstdint>

#include "platform/machine.h"
#include "platform/win32_types.h"

namespace platform {

// A set of processors, one bit each, processor 0 in the lowest. Pointer-sized
// on the platform, so 32 bits wide: processors numbered 32 and up cannot be
// named in it, as a 32-bit program cannot name them.
using DWORD_PTR = std::uint32_t;

// The platform numbers processors in groups of up to 64: a processor is its
// group and its number within it, and a thread runs within one group at a
// time. KAFFINITY is the group's set of processors, one bit each; it is 64
// bits wide as the platform's 64-bit builds define it, so that every
// processor of a group can be named (a group of the 32-bit builds names only
// its first 32).
using KAFFINITY = std::uint64_t;
inline constexpr DWORD MAXIMUM_PROC_PER_GROUP = 64;
// GetActiveProcessorCount's group for every group at once.
inline constexpr WORD ALL_PROCESSOR_GROUPS = 0xffff;

struct GROUP_AFFINITY {
  KAFFINITY Mask = 0;
  WORD Group = 0;
  WORD Reserved[3] = {0, 0, 0};
};

struct PROCESSOR_NUMBER {
  WORD Group = 0;
  BYTE Number = 0;
  BYTE Reserved = 0;
};

class KernelServices {
 public:
  virtual ~KernelServices() = default;

  virtual HANDLE GetCurrentProcess() = 0;
  virtual HANDLE GetCurrentThread() = 0;
  // 0 on failure.
  virtual DWORD GetPriorityClass(HANDLE process) = 0;
  // THREAD_PRIORITY_ERROR_RETURN on failure.
  virtual int GetThreadPriority(HANDLE thread) = 0;
  virtual BOOL SetPriorityClass(HANDLE process, DWORD priorityClass) = 0;
  virtual BOOL SetThreadPriority(HANDLE thread, int priority) = 0;

  // The processors a thread runs on. A service that does not implement
  // them answers as a system with one processor and no affinity calls.

  // The processor the calling thread runs on now, numbered from 0.
  virtual DWORD GetCurrentProcessorNumber() { return 0; }
  // Restricts the thread to the processors in `mask`, which must be a
  // non-empty part of the process's; moves it there at once if it runs
  // elsewhere. Returns the thread's mask before the call, or 0 on failure
  // (ERROR_INVALID_PARAMETER), when nothing changes.
  virtual DWORD_PTR SetThreadAffinityMask(HANDLE thread, DWORD_PTR mask) {
    (void)thread;
    (void)mask;
    return 0;
  }
  // The processors the process may run on and those the system has; 0 on
  // failure.
  virtual BOOL GetProcessAffinityMask(HANDLE process, DWORD_PTR* processMask, DWORD_PTR* systemMask) {
    (void)process;
    (void)processMask;
    (void)systemMask;
    return 0;
  }

  // The same in processor groups, for any number of processors. A service
  // that does not implement them answers as a system with one group of one
  // processor on which nothing can be pinned, and does not tell the
  // process's processors.

  // The processor the calling thread runs on now.
  virtual void GetCurrentProcessorNumberEx(PROCESSOR_NUMBER* processor) {
    *processor = PROCESSOR_NUMBER{};
  }
  // Restricts the thread to the processors in `affinity`, which must be a
  // non-empty part of the process's in that group; moves it there at once.
  // Fills `previous` (when given) with the thread's processors before the
  // call. 0 on failure (ERROR_INVALID_PARAMETER for processors the process
  // may not use or that are not active), when nothing changes.
  virtual BOOL SetThreadGroupAffinity(HANDLE thread, const GROUP_AFFINITY* affinity, GROUP_AFFINITY* previous) {
    (void)thread;
    (void)affinity;
    (void)previous;
    return 0;
  }
  // The thread's processors, in the group it runs in. 0 on failure.
  virtual BOOL GetThreadGroupAffinity(HANDLE thread, GROUP_AFFINITY* affinity) {
    (void)thread;
    (void)affinity;
    return 0;
  }
  // The processors active in `group`, or in all groups for
  // ALL_PROCESSOR_GROUPS; 0 for a group the system does not have.
  virtual DWORD GetActiveProcessorCount(WORD group) {
    return group == 0 || group == ALL_PROCESSOR_GROUPS ? 1 : 0;
  }
  virtual WORD GetActiveProcessorGroupCount() { return 1; }
  // The processors the process is restricted to, one GROUP_AFFINITY for each
  // group it may use. `*required` tells how many there are, 0 for a process
  // with no restriction (it may use every active processor). Fails with
  // ERROR_INSUFFICIENT_BUFFER, `*required` set, where `count` is too small;
  // a service that does not implement it fails and tells nothing.
  virtual BOOL GetProcessDefaultCpuSetMasks(HANDLE process, GROUP_AFFINITY* masks, WORD count, WORD* required) {
    (void)process;
    (void)masks;
    (void)count;
    *required = 0;
    return 0;
  }
  // The thread's times in 100-nanosecond units: when it was created and
  // ended, and the processor time it has had in the kernel and in user
  // mode. Only the calling thread's own handle is asked for here. A service
  // that does not implement it fails (returns 0) and fills nothing.
  virtual BOOL GetThreadTimes(HANDLE thread, FILETIME* creationTime, FILETIME* exitTime, FILETIME* kernelTime,
                              FILETIME* userTime) {
    (void)thread;
    (void)creationTime;
    (void)exitTime;
    (void)kernelTime;
    (void)userTime;
    return 0;
  }

  virtual void Sleep(DWORD milliseconds) = 0;

  // Both fail (return 0) on a system without a high-resolution counter.
  virtual BOOL QueryPerformanceFrequency(LARGE_INTEGER* frequency) = 0;
  virtual BOOL QueryPerformanceCounter(LARGE_INTEGER* count) = 0;

  virtual DWORD GetLastError() = 0;
};

inline KernelServices& Kernel() { return *CurrentMachine().kernel; }

inline HANDLE GetCurrentProcess() { return Kernel().GetCurrentProcess(); }
inline HANDLE GetCurrentThread() { return Kernel().GetCurrentThread(); }
inline DWORD GetPriorityClass(HANDLE process) { return Kernel().GetPriorityClass(process); }
inline int GetThreadPriority(HANDLE thread) { return Kernel().GetThreadPriority(thread); }
inline BOOL SetPriorityClass(HANDLE process, DWORD priorityClass) {
  return Kernel().SetPriorityClass(process, priorityClass);
}
inline BOOL SetThreadPriority(HANDLE thread, int priority) {
  return Kernel().SetThreadPriority(thread, priority);
}
inline DWORD GetCurrentProcessorNumber() { return Kernel().GetCurrentProcessorNumber(); }
inline DWORD_PTR SetThreadAffinityMask(HANDLE thread, DWORD_PTR mask) {
  return Kernel().SetThreadAffinityMask(thread, mask);
}
inline BOOL GetProcessAffinityMask(HANDLE process, DWORD_PTR* processMask, DWORD_PTR* systemMask) {
  return Kernel().GetProcessAffinityMask(process, processMask, systemMask);
}
inline void GetCurrentProcessorNumberEx(PROCESSOR_NUMBER* processor) {
  Kernel().GetCurrentProcessorNumberEx(processor);
}
inline BOOL SetThreadGroupAffinity(HANDLE thread, const GROUP_AFFINITY* affinity, GROUP_AFFINITY* previous) {
  return Kernel().SetThreadGroupAffinity(thread, affinity, previous);
}
inline BOOL GetThreadGroupAffinity(HANDLE thread, GROUP_AFFINITY* affinity) {
  return Kernel().GetThreadGroupAffinity(thread, affinity);
}
inline DWORD GetActiveProcessorCount(WORD group) { return Kernel().GetActiveProcessorCount(group); }
inline WORD GetActiveProcessorGroupCount() { return Kernel().GetActiveProcessorGroupCount(); }
inline BOOL GetProcessDefaultCpuSetMasks(HANDLE process, GROUP_AFFINITY* masks, WORD count, WORD* required) {
  return Kernel().GetProcessDefaultCpuSetMasks(process, masks, count, required);
}
inline BOOL GetThreadTimes(HANDLE thread, FILETIME* creationTime, FILETIME* exitTime, FILETIME* kernelTime,
                           FILETIME* userTime) {
  return Kernel().GetThreadTimes(thread, creationTime, exitTime, kernelTime, userTime);
}
inline void Sleep(DWORD milliseconds) { Kernel().Sleep(milliseconds); }
inline BOOL QueryPerformanceFrequency(LARGE_INTEGER* frequency) {
  return Kernel().QueryPerformanceFrequency(frequency);
}
inline BOOL QueryPerformanceCounter(LARGE_INTEGER* count) {
  return Kernel().QueryPerformanceCounter(count);
}
inline DWORD GetLastError() { return Kernel().GetLastError(); }

}  // namespace platform
