// A scriptable kernel: a virtual clock that only Sleep and counter reads
// advance, priorities kept as plain values, and a log of the calls made.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/kernel.h"

namespace platform::fake {

class FakeKernel final : public KernelServices {
 public:
  // Virtual time since the fake machine started, in nanoseconds.
  std::int64_t nowNanoseconds = 0;
  // Of that, the processor time the thread has had: what it ran of the
  // processor's chains and the counter's busy waits, not what it slept or
  // lost to preemption. All of it counts as user time.
  std::int64_t threadNanoseconds = 0;
  // When set, GetThreadTimes fails, as on a system that does not tell.
  bool refuseThreadTimes = false;

  // Ticks per second of the high-resolution counter; 0 means the system has none.
  std::int64_t counterFrequency = 10'000'000;
  // Each counter read lets this much virtual time pass, so busy waits end;
  // a whole number of counter ticks, so that a wait ends exactly on its target.
  std::int64_t counterReadNanoseconds = 1'000'000;

  DWORD priorityClass = NORMAL_PRIORITY_CLASS;
  int threadPriority = THREAD_PRIORITY_NORMAL;
  // When set, the corresponding Set call fails with ERROR_ACCESS_DENIED and changes nothing.
  bool refusePriorityClass = false;
  bool refuseThreadPriority = false;

  // The processors: the one the thread runs on, those it and the process may
  // run on, and those the system has.
  DWORD currentProcessor = 0;
  DWORD_PTR threadAffinityMask = 1;
  DWORD_PTR processAffinityMask = 1;
  DWORD_PTR systemAffinityMask = 1;
  // Successful SetThreadAffinityMask calls so far, and GetCurrentProcessorNumber
  // calls (a core-clock measurement makes one as it starts).
  int affinityChanges = 0;
  int processorNumberReads = 0;

  // Moves the thread to `processor`, as the scheduler may at any moment,
  // where the thread's mask allows it; false, and no move, where it does not.
  bool Migrate(DWORD processor);

  // "Sleep(10)", "SetPriorityClass(256)", "SetThreadAffinityMask(4)", ... in
  // the order made.
  std::vector<std::string> calls;

  // The priorities in force at each Sleep call, in order.
  struct PriorityAtSleep {
    DWORD priorityClass;
    int threadPriority;
  };
  std::vector<PriorityAtSleep> prioritiesAtSleep;

  HANDLE GetCurrentProcess() override;
  HANDLE GetCurrentThread() override;
  DWORD GetPriorityClass(HANDLE process) override;
  int GetThreadPriority(HANDLE thread) override;
  BOOL SetPriorityClass(HANDLE process, DWORD priorityClass) override;
  BOOL SetThreadPriority(HANDLE thread, int priority) override;
  DWORD GetCurrentProcessorNumber() override {
    ++processorNumberReads;
    return currentProcessor;
  }
  DWORD_PTR SetThreadAffinityMask(HANDLE thread, DWORD_PTR mask) override;
  BOOL GetProcessAffinityMask(HANDLE process, DWORD_PTR* processMask, DWORD_PTR* systemMask) override;
  BOOL GetThreadTimes(HANDLE thread, FILETIME* creationTime, FILETIME* exitTime, FILETIME* kernelTime,
                      FILETIME* userTime) override;
  void Sleep(DWORD milliseconds) override;
  BOOL QueryPerformanceFrequency(LARGE_INTEGER* frequency) override;
  BOOL QueryPerformanceCounter(LARGE_INTEGER* count) override;
  DWORD GetLastError() override { return lastError_; }

 private:
  DWORD lastError_ = ERROR_SUCCESS;
};

}  // namespace platform::fake
