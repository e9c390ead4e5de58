// Kernel services: process and thread priority, sleeping and the
// high-resolution performance counter.
#pragma once

#include "platform/machine.h"
#include "platform/win32_types.h"

namespace platform {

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
inline void Sleep(DWORD milliseconds) { Kernel().Sleep(milliseconds); }
inline BOOL QueryPerformanceFrequency(LARGE_INTEGER* frequency) {
  return Kernel().QueryPerformanceFrequency(frequency);
}
inline BOOL QueryPerformanceCounter(LARGE_INTEGER* count) {
  return Kernel().QueryPerformanceCounter(count);
}
inline DWORD GetLastError() { return Kernel().GetLastError(); }

}  // namespace platform
