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
