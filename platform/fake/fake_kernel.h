// A scriptable kernel: a virtual clock that only Sleep and counter reads
// advance, priorities kept as plain values, and a log of the calls made.
//
// Threads: the thread that made the kernel is the one the public fields
// describe. Any other thread that calls it gets a processor, a set of
// processors, a virtual clock and a processor time of its own, as threads on
// other processors run at the same time: its clock starts at the first
// thread's time of its first call and only its own calls advance it. Every call holds the
// kernel's lock.
#pragma once

#include <bitset>
#include <cstdint>
#include <map>
#include <mutex>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "platform/kernel.h"

namespace platform::fake {

// A set of the fake machine's processors, numbered across groups as the
// kernel numbers them: processor 64 is group 1's processor 0. Made from a
// mask of the first 64, so that a test writes 0b1011 for a small machine.
class ProcessorSet {
 public:
  static constexpr unsigned kMostProcessors = 512;

  ProcessorSet() = default;
  // Not explicit: a test writes a mask where a set is wanted.
  ProcessorSet(std::uint64_t firstSixtyFour) : bits_(firstSixtyFour) {}
  // Processors `first` to `last`, both included.
  static ProcessorSet Range(unsigned first, unsigned last);

  bool Has(unsigned processor) const { return processor < kMostProcessors && bits_.test(processor); }
  void Add(unsigned processor) { bits_.set(processor); }
  void Remove(unsigned processor) { bits_.reset(processor); }
  bool Empty() const { return bits_.none(); }
  unsigned Count() const { return static_cast<unsigned>(bits_.count()); }
  // The lowest processor of the set; kMostProcessors for an empty one.
  unsigned Lowest() const;
  // The processors of one group as its mask.
  KAFFINITY MaskOfGroup(WORD group) const;
  bool operator==(const ProcessorSet& other) const = default;

  friend std::ostream& operator<<(std::ostream& out, const ProcessorSet& set);

 private:
  std::bitset<kMostProcessors> bits_;
};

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

  // The processors: the one the thread runs on (numbered across groups),
  // those it and the process may run on, and those the system has active.
  DWORD currentProcessor = 0;
  ProcessorSet threadAffinityMask = 1;
  ProcessorSet processAffinityMask = 1;
  ProcessorSet systemAffinityMask = 1;
  // Processors the system refuses to pin a thread to (ERROR_ACCESS_DENIED),
  // and processors gone offline since the process's set was read: still in
  // it, but not active, so pinning there fails (ERROR_INVALID_PARAMETER).
  ProcessorSet refusesPinning;
  ProcessorSet goneOffline;
  // Whether the process is restricted to `processAffinityMask` by a default
  // set of processors; without one, GetProcessDefaultCpuSetMasks names none
  // and the process may use every active processor.
  bool processHasCpuSet = true;
  // Successful affinity changes so far, and reads of the current processor
  // (a core-clock measurement makes one as it starts), by every thread.
  int affinityChanges = 0;
  int processorNumberReads = 0;

  // Moves the calling thread to `processor`, as the scheduler may at any
  // moment, where the thread's set allows it; false, and no move, where it
  // does not.
  bool Migrate(DWORD processor);

  // The kernel's lock, which every call holds; held by the fake processor
  // too, which runs on the kernel's clock.
  std::unique_lock<std::recursive_mutex> Hold() const { return std::unique_lock<std::recursive_mutex>(mutex_); }
  // The calling thread's processor, set of processors and clock: the public
  // fields for the thread that made the kernel. With the lock held.
  struct ThreadState {
    std::int64_t& nowNanoseconds;
    std::int64_t& threadNanoseconds;
    DWORD& currentProcessor;
    ProcessorSet& affinity;
  };
  ThreadState Caller();
  // The latest virtual time a thread other than the first has reached; 0
  // while there is none.
  std::int64_t OtherThreadsLatestNanoseconds() const;
  // The threads other than the first that called the kernel.
  std::size_t OtherThreads() const;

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
  DWORD GetCurrentProcessorNumber() override;
  DWORD_PTR SetThreadAffinityMask(HANDLE thread, DWORD_PTR mask) override;
  BOOL GetProcessAffinityMask(HANDLE process, DWORD_PTR* processMask, DWORD_PTR* systemMask) override;
  void GetCurrentProcessorNumberEx(PROCESSOR_NUMBER* processor) override;
  BOOL SetThreadGroupAffinity(HANDLE thread, const GROUP_AFFINITY* affinity, GROUP_AFFINITY* previous) override;
  BOOL GetThreadGroupAffinity(HANDLE thread, GROUP_AFFINITY* affinity) override;
  DWORD GetActiveProcessorCount(WORD group) override;
  WORD GetActiveProcessorGroupCount() override;
  BOOL GetProcessDefaultCpuSetMasks(HANDLE process, GROUP_AFFINITY* masks, WORD count, WORD* required) override;
  BOOL GetThreadTimes(HANDLE thread, FILETIME* creationTime, FILETIME* exitTime, FILETIME* kernelTime,
                      FILETIME* userTime) override;
  void Sleep(DWORD milliseconds) override;
  BOOL QueryPerformanceFrequency(LARGE_INTEGER* frequency) override;
  BOOL QueryPerformanceCounter(LARGE_INTEGER* count) override;
  DWORD GetLastError() override;

 private:
  struct OtherThread {
    std::int64_t nowNanoseconds = 0;
    std::int64_t threadNanoseconds = 0;
    DWORD currentProcessor = 0;
    ProcessorSet affinity;
    DWORD lastError = ERROR_SUCCESS;
  };
  BOOL Fail(DWORD error);
  // Puts `wanted` in force for the caller, moving it onto it where needed.
  void Pin(ThreadState caller, const ProcessorSet& wanted);
  // The caller's processors in the group it runs in.
  GROUP_AFFINITY GroupAffinityOf(ThreadState caller) const;

  mutable std::recursive_mutex mutex_;
  std::thread::id first_ = std::this_thread::get_id();
  std::map<std::thread::id, OtherThread> others_;
  DWORD lastError_ = ERROR_SUCCESS;
};

}  // namespace platform::fake
