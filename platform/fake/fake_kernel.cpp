#include "platform/fake/fake_kernel.h"

namespace platform::fake {
namespace {

HANDLE const kProcess = reinterpret_cast<HANDLE>(static_cast<std::intptr_t>(-1));
HANDLE const kThread = reinterpret_cast<HANDLE>(static_cast<std::intptr_t>(-2));

}  // namespace

HANDLE FakeKernel::GetCurrentProcess() { return kProcess; }
HANDLE FakeKernel::GetCurrentThread() { return kThread; }

DWORD FakeKernel::GetPriorityClass(HANDLE process) {
  calls.push_back("GetPriorityClass");
  if (process != kProcess) {
    lastError_ = ERROR_INVALID_HANDLE;
    return 0;
  }
  return priorityClass;
}

int FakeKernel::GetThreadPriority(HANDLE thread) {
  calls.push_back("GetThreadPriority");
  if (thread != kThread) {
    lastError_ = ERROR_INVALID_HANDLE;
    return THREAD_PRIORITY_ERROR_RETURN;
  }
  return threadPriority;
}

BOOL FakeKernel::SetPriorityClass(HANDLE process, DWORD value) {
  calls.push_back("SetPriorityClass(" + std::to_string(value) + ")");
  if (process != kProcess || refusePriorityClass) {
    lastError_ = ERROR_ACCESS_DENIED;
    return 0;
  }
  priorityClass = value;
  return 1;
}

BOOL FakeKernel::SetThreadPriority(HANDLE thread, int value) {
  calls.push_back("SetThreadPriority(" + std::to_string(value) + ")");
  if (thread != kThread || refuseThreadPriority) {
    lastError_ = ERROR_ACCESS_DENIED;
    return 0;
  }
  threadPriority = value;
  return 1;
}

bool FakeKernel::Migrate(DWORD processor) {
  if (processor >= 32 || (threadAffinityMask & (DWORD_PTR{1} << processor)) == 0) return false;
  currentProcessor = processor;
  return true;
}

DWORD_PTR FakeKernel::SetThreadAffinityMask(HANDLE thread, DWORD_PTR mask) {
  calls.push_back("SetThreadAffinityMask(" + std::to_string(mask) + ")");
  if (thread != kThread) {
    lastError_ = ERROR_INVALID_HANDLE;
    return 0;
  }
  if (mask == 0 || (mask & ~processAffinityMask) != 0) {
    lastError_ = ERROR_INVALID_PARAMETER;
    return 0;
  }
  const DWORD_PTR previous = threadAffinityMask;
  threadAffinityMask = mask;
  ++affinityChanges;
  // A thread on a processor it may no longer use moves to the lowest it may.
  if (currentProcessor >= 32 || (mask & (DWORD_PTR{1} << currentProcessor)) == 0) {
    DWORD lowest = 0;
    while ((mask & (DWORD_PTR{1} << lowest)) == 0) ++lowest;
    currentProcessor = lowest;
  }
  return previous;
}

BOOL FakeKernel::GetProcessAffinityMask(HANDLE process, DWORD_PTR* processMask, DWORD_PTR* systemMask) {
  calls.push_back("GetProcessAffinityMask");
  if (process != kProcess || processMask == nullptr || systemMask == nullptr) {
    lastError_ = ERROR_INVALID_PARAMETER;
    return 0;
  }
  *processMask = processAffinityMask;
  *systemMask = systemAffinityMask;
  return 1;
}

BOOL FakeKernel::GetThreadTimes(HANDLE thread, FILETIME* creationTime, FILETIME* exitTime, FILETIME* kernelTime,
                                FILETIME* userTime) {
  if (thread != kThread || refuseThreadTimes) {
    lastError_ = ERROR_INVALID_HANDLE;
    return 0;
  }
  // Created when the machine started; running still, so no exit time.
  *creationTime = {0, 0};
  *exitTime = {0, 0};
  *kernelTime = {0, 0};
  const auto intervals = static_cast<std::uint64_t>(threadNanoseconds / 100);
  *userTime = {static_cast<DWORD>(intervals & 0xFFFF'FFFFu), static_cast<DWORD>(intervals >> 32)};
  return 1;
}

void FakeKernel::Sleep(DWORD milliseconds) {
  calls.push_back("Sleep(" + std::to_string(milliseconds) + ")");
  prioritiesAtSleep.push_back({priorityClass, threadPriority});
  nowNanoseconds += std::int64_t{milliseconds} * 1'000'000;
}

BOOL FakeKernel::QueryPerformanceFrequency(LARGE_INTEGER* frequency) {
  calls.push_back("QueryPerformanceFrequency");
  frequency->QuadPart = counterFrequency;
  return counterFrequency != 0 ? 1 : 0;
}

BOOL FakeKernel::QueryPerformanceCounter(LARGE_INTEGER* count) {
  if (counterFrequency == 0) {
    count->QuadPart = 0;
    return 0;
  }
  nowNanoseconds += counterReadNanoseconds;
  threadNanoseconds += counterReadNanoseconds;
  // Whole ticks elapsed, split at whole seconds so long spans cannot overflow.
  constexpr std::int64_t kPerSecond = 1'000'000'000;
  count->QuadPart = nowNanoseconds / kPerSecond * counterFrequency +
                    nowNanoseconds % kPerSecond * counterFrequency / kPerSecond;
  return 1;
}

}  // namespace platform::fake
