/*
 * Keeps a simulated processor, clock, priority and error state for each thread that calls, and
 * answers kernel queries from it. State for the thread that made the kernel lives in the public
 * fields; other threads get a record in others_ when they first need one. Caller() hides that
 * difference by returning references to whichever applies, so a write through them changes the
 * live state. Setters check every condition before they change anything, and failures go through
 * Fail, which stores the error for the calling thread. The lock is recursive, so code already
 * holding it can call further into the kernel.
 */
#include "platform/fake/fake_kernel.h"

#include <algorithm>

namespace platform::fake {
namespace {

// These match the platform's pseudo handles: constants that mean the calling process and the
// calling thread, whichever thread uses them. The handle checks below therefore compare values and
// need no handle table.
HANDLE const kProcess = reinterpret_cast<HANDLE>(static_cast<std::intptr_t>(-1));
HANDLE const kThread = reinterpret_cast<HANDLE>(static_cast<std::intptr_t>(-2));

}  // namespace

ProcessorSet ProcessorSet::Range(unsigned first, unsigned last) {
  ProcessorSet set;
  // The second bound cuts the range at the set's capacity, because adding a processor past it
  // would make std::bitset throw. A `last` below `first` gives an empty set.
  for (unsigned p = first; p <= last && p < kMostProcessors; ++p) set.Add(p);
  return set;
}

unsigned ProcessorSet::Lowest() const {
  for (unsigned p = 0; p < kMostProcessors; ++p)
    if (bits_.test(p)) return p;
  return kMostProcessors;
}

// Bit b of group g stands for processor g * 64 + b, so processor 67 shows up as bit 3 of group 1.
// A group beyond the capacity gives 0, since Has answers false there.
KAFFINITY ProcessorSet::MaskOfGroup(WORD group) const {
  KAFFINITY mask = 0;
  for (unsigned bit = 0; bit < MAXIMUM_PROC_PER_GROUP; ++bit)
    if (Has(group * MAXIMUM_PROC_PER_GROUP + bit)) mask |= KAFFINITY{1} << bit;
  return mask;
}

// Prints 0b1101 as {0,2,3} and an empty set as {}.
std::ostream& operator<<(std::ostream& out, const ProcessorSet& set) {
  out << '{';
  const char* separator = "";
  for (unsigned p = 0; p < ProcessorSet::kMostProcessors; ++p) {
    if (!set.Has(p)) continue;
    out << separator << p;
    separator = ",";
  }
  return out << '}';
}

HANDLE FakeKernel::GetCurrentProcess() { return kProcess; }
HANDLE FakeKernel::GetCurrentThread() { return kThread; }

DWORD FakeKernel::GetPriorityClass(HANDLE process) {
  const auto lock = Hold();
  calls.push_back("GetPriorityClass");
  if (process != kProcess) {
    Fail(ERROR_INVALID_HANDLE);
    return 0;
  }
  return priorityClass;
}

int FakeKernel::GetThreadPriority(HANDLE thread) {
  const auto lock = Hold();
  calls.push_back("GetThreadPriority");
  if (thread != kThread) {
    Fail(ERROR_INVALID_HANDLE);
    // Zero would not do as the failure answer here, since it is the normal priority.
    return THREAD_PRIORITY_ERROR_RETURN;
  }
  return threadPriority;
}

BOOL FakeKernel::SetPriorityClass(HANDLE process, DWORD value) {
  const auto lock = Hold();
  // Logged before the checks, so a refused attempt appears in `calls` too.
  calls.push_back("SetPriorityClass(" + std::to_string(value) + ")");
  if (process != kProcess || refusePriorityClass) {
    return Fail(ERROR_ACCESS_DENIED);
  }
  priorityClass = value;
  return 1;
}

BOOL FakeKernel::SetThreadPriority(HANDLE thread, int value) {
  const auto lock = Hold();
  calls.push_back("SetThreadPriority(" + std::to_string(value) + ")");
  if (thread != kThread || refuseThreadPriority) {
    return Fail(ERROR_ACCESS_DENIED);
  }
  threadPriority = value;
  return 1;
}

bool FakeKernel::Migrate(DWORD processor) {
  const auto lock = Hold();
  const ThreadState caller = Caller();
  // A move is neither logged nor counted in affinityChanges, and the thread's set stays as it was.
  if (!caller.affinity.Has(processor)) return false;
  caller.currentProcessor = processor;
  return true;
}

// The references stay valid while other threads are added, because inserting into a std::map does
// not move its existing elements.
FakeKernel::ThreadState FakeKernel::Caller() {
  const std::thread::id self = std::this_thread::get_id();
  if (self == first_) return ThreadState{nowNanoseconds, threadNanoseconds, currentProcessor, threadAffinityMask};
  auto found = others_.find(self);
  if (found == others_.end()) {
    // A new thread may run on every processor of the process, as on the
    // platform, starting on the lowest.
    OtherThread thread;
    thread.nowNanoseconds = nowNanoseconds;
    thread.affinity = processAffinityMask;
    // Lowest() of an empty set is kMostProcessors, which is no processor at all, so that case
    // starts on 0 instead.
    thread.currentProcessor = processAffinityMask.Empty() ? 0 : processAffinityMask.Lowest();
    found = others_.emplace(self, thread).first;
  }
  return ThreadState{found->second.nowNanoseconds, found->second.threadNanoseconds, found->second.currentProcessor,
                     found->second.affinity};
}

std::int64_t FakeKernel::OtherThreadsLatestNanoseconds() const {
  const auto lock = Hold();
  std::int64_t latest = 0;
  // Reads the records directly rather than through Caller(), so that asking does not register the
  // asking thread as another one.
  for (const auto& [id, thread] : others_) latest = std::max(latest, thread.nowNanoseconds);
  return latest;
}

std::size_t FakeKernel::OtherThreads() const {
  const auto lock = Hold();
  return others_.size();
}

// Returns 0 so that a caller can store the error and give the failure answer in one statement,
// whether it returns BOOL, DWORD or DWORD_PTR.
BOOL FakeKernel::Fail(DWORD error) {
  const std::thread::id self = std::this_thread::get_id();
  if (self == first_) {
    lastError_ = error;
  } else {
    // Creates the record with its proper clock and processors first. Indexing others_ alone would
    // insert a default one with an empty set and time 0, which Caller() would later take as
    // already set up.
    Caller();
    others_[self].lastError = error;
  }
  return 0;
}

DWORD FakeKernel::GetLastError() {
  const auto lock = Hold();
  const std::thread::id self = std::this_thread::get_id();
  if (self == first_) return lastError_;
  const auto found = others_.find(self);
  // A thread without a record has had no failure. Successful calls do not reset the error, so an
  // earlier one stays readable.
  return found == others_.end() ? ERROR_SUCCESS : found->second.lastError;
}

// `caller` is passed by value but holds references, so the assignments reach the thread's real
// state. `wanted` must not be empty, or Lowest() would put the thread on a processor that does not
// exist; both callers reject a zero mask first.
void FakeKernel::Pin(ThreadState caller, const ProcessorSet& wanted) {
  caller.affinity = wanted;
  ++affinityChanges;
  // A thread on a processor it may no longer use moves to the lowest it may.
  if (!wanted.Has(caller.currentProcessor)) caller.currentProcessor = wanted.Lowest();
}

// A thread's set may span groups, but the answer covers just the group it is running in: with
// processors 0 to 127 allowed and the thread on 70, that is group 1 with a full mask.
GROUP_AFFINITY FakeKernel::GroupAffinityOf(ThreadState caller) const {
  GROUP_AFFINITY affinity;
  affinity.Group = static_cast<WORD>(caller.currentProcessor / MAXIMUM_PROC_PER_GROUP);
  affinity.Mask = caller.affinity.MaskOfGroup(affinity.Group);
  return affinity;
}

DWORD FakeKernel::GetCurrentProcessorNumber() {
  const auto lock = Hold();
  ++processorNumberReads;
  // The number within the thread's group, as the platform gives it.
  return Caller().currentProcessor % MAXIMUM_PROC_PER_GROUP;
}

void FakeKernel::GetCurrentProcessorNumberEx(PROCESSOR_NUMBER* processor) {
  const auto lock = Hold();
  ++processorNumberReads;
  const DWORD current = Caller().currentProcessor;
  *processor = PROCESSOR_NUMBER{};
  // Processor 70 gives group 1, number 6.
  processor->Group = static_cast<WORD>(current / MAXIMUM_PROC_PER_GROUP);
  processor->Number = static_cast<BYTE>(current % MAXIMUM_PROC_PER_GROUP);
}

DWORD_PTR FakeKernel::SetThreadAffinityMask(HANDLE thread, DWORD_PTR mask) {
  const auto lock = Hold();
  calls.push_back("SetThreadAffinityMask(" + std::to_string(mask) + ")");
  if (thread != kThread) return Fail(ERROR_INVALID_HANDLE);
  const ProcessorSet wanted = std::uint64_t{mask};
  // What remains after removing the process's processors is what the caller may not ask for: with
  // a process set of 0b0111, mask 0b1001 leaves processor 3 and the call fails.
  ProcessorSet outside = wanted;
  for (unsigned p = 0; p < 32; ++p)
    if (processAffinityMask.Has(p)) outside.Remove(p);
  if (mask == 0 || !outside.Empty()) return Fail(ERROR_INVALID_PARAMETER);
  // Runs through the whole mask before Pin, so a single bad processor leaves the thread's affinity
  // untouched. The lowest one decides the error, and a refusal outranks being offline.
  for (unsigned p = 0; p < 32; ++p) {
    if (!wanted.Has(p)) continue;
    if (refusesPinning.Has(p)) return Fail(ERROR_ACCESS_DENIED);
    if (goneOffline.Has(p)) return Fail(ERROR_INVALID_PARAMETER);
  }
  const ThreadState caller = Caller();
  // Must be read before Pin, because caller.affinity refers to the live set that Pin overwrites.
  const auto previous = static_cast<DWORD_PTR>(caller.affinity.MaskOfGroup(0) & 0xffff'ffffu);
  Pin(caller, wanted);
  return previous;
}

BOOL FakeKernel::GetProcessAffinityMask(HANDLE process, DWORD_PTR* processMask, DWORD_PTR* systemMask) {
  const auto lock = Hold();
  calls.push_back("GetProcessAffinityMask");
  if (process != kProcess || processMask == nullptr || systemMask == nullptr) return Fail(ERROR_INVALID_PARAMETER);
  // The first 32 processors, all a 32-bit mask can name.
  *processMask = static_cast<DWORD_PTR>(processAffinityMask.MaskOfGroup(0) & 0xffff'ffffu);
  *systemMask = static_cast<DWORD_PTR>(systemAffinityMask.MaskOfGroup(0) & 0xffff'ffffu);
  return 1;
}

BOOL FakeKernel::SetThreadGroupAffinity(HANDLE thread, const GROUP_AFFINITY* affinity, GROUP_AFFINITY* previous) {
  const auto lock = Hold();
  // Checked ahead of the log entry, which reads the structure; a call with a null affinity is
  // therefore not logged.
  if (affinity == nullptr) return Fail(ERROR_INVALID_PARAMETER);
  calls.push_back("SetThreadGroupAffinity(" + std::to_string(affinity->Group) + ":" + std::to_string(affinity->Mask) +
                  ")");
  if (thread != kThread) return Fail(ERROR_INVALID_HANDLE);
  if (affinity->Mask == 0) return Fail(ERROR_INVALID_PARAMETER);
  ProcessorSet wanted;
  for (unsigned bit = 0; bit < MAXIMUM_PROC_PER_GROUP; ++bit) {
    if ((affinity->Mask & (KAFFINITY{1} << bit)) == 0) continue;
    // Group 1, bit 3 is processor 67 in the numbering across groups.
    const unsigned p = affinity->Group * MAXIMUM_PROC_PER_GROUP + bit;
    if (!processAffinityMask.Has(p)) return Fail(ERROR_INVALID_PARAMETER);
    if (refusesPinning.Has(p)) return Fail(ERROR_ACCESS_DENIED);
    if (goneOffline.Has(p)) return Fail(ERROR_INVALID_PARAMETER);
    wanted.Add(p);
  }
  const ThreadState caller = Caller();
  // Filled in before Pin changes the state it describes, and only once the request is known to
  // succeed.
  if (previous != nullptr) *previous = GroupAffinityOf(caller);
  Pin(caller, wanted);
  return 1;
}

BOOL FakeKernel::GetThreadGroupAffinity(HANDLE thread, GROUP_AFFINITY* affinity) {
  const auto lock = Hold();
  if (thread != kThread || affinity == nullptr) return Fail(ERROR_INVALID_PARAMETER);
  *affinity = GroupAffinityOf(Caller());
  return 1;
}

DWORD FakeKernel::GetActiveProcessorCount(WORD group) {
  const auto lock = Hold();
  unsigned count = 0;
  for (unsigned p = 0; p < ProcessorSet::kMostProcessors; ++p) {
    const bool inGroup = group == ALL_PROCESSOR_GROUPS || p / MAXIMUM_PROC_PER_GROUP == group;
    // Counts what the system has active, regardless of what the process may use.
    if (inGroup && systemAffinityMask.Has(p) && !goneOffline.Has(p)) ++count;
  }
  if (count == 0) return Fail(ERROR_INVALID_PARAMETER);
  return count;
}

WORD FakeKernel::GetActiveProcessorGroupCount() {
  const auto lock = Hold();
  unsigned highest = 0;
  for (unsigned p = 0; p < ProcessorSet::kMostProcessors; ++p)
    if (systemAffinityMask.Has(p)) highest = p;
  // Counts groups up to the highest one in use, including empty ones below it: a highest processor
  // of 130 gives 130 / 64 + 1 = 3. An empty system set still gives 1.
  return static_cast<WORD>(highest / MAXIMUM_PROC_PER_GROUP + 1);
}

BOOL FakeKernel::GetProcessDefaultCpuSetMasks(HANDLE process, GROUP_AFFINITY* masks, WORD count, WORD* required) {
  const auto lock = Hold();
  calls.push_back("GetProcessDefaultCpuSetMasks");
  if (process != kProcess || required == nullptr) return Fail(ERROR_INVALID_PARAMETER);
  std::vector<GROUP_AFFINITY> groups;
  // Without a default set the list stays empty, and the call succeeds with a required count of 0.
  if (processHasCpuSet) {
    for (unsigned group = 0; group < ProcessorSet::kMostProcessors / MAXIMUM_PROC_PER_GROUP; ++group) {
      GROUP_AFFINITY affinity;
      affinity.Group = static_cast<WORD>(group);
      affinity.Mask = processAffinityMask.MaskOfGroup(affinity.Group);
      if (affinity.Mask != 0) groups.push_back(affinity);
    }
  }
  *required = static_cast<WORD>(groups.size());
  // The required count is already written by now, so a caller can ask with no buffer, read the
  // size and call again. Null `masks` passes only when there is nothing to copy.
  if (count < groups.size() || (masks == nullptr && !groups.empty())) return Fail(ERROR_INSUFFICIENT_BUFFER);
  std::copy(groups.begin(), groups.end(), masks);
  return 1;
}

BOOL FakeKernel::GetThreadTimes(HANDLE thread, FILETIME* creationTime, FILETIME* exitTime, FILETIME* kernelTime,
                                FILETIME* userTime) {
  const auto lock = Hold();
  if (thread != kThread || refuseThreadTimes) return Fail(ERROR_INVALID_HANDLE);
  // Created when the machine started; running still, so no exit time.
  *creationTime = {0, 0};
  *exitTime = {0, 0};
  *kernelTime = {0, 0};
  // FILETIME counts units of 100 ns in two 32-bit halves: 500 seconds are 5,000,000,000 units,
  // stored as high 1 and low 705,032,704.
  const auto intervals = static_cast<std::uint64_t>(Caller().threadNanoseconds / 100);
  *userTime = {static_cast<DWORD>(intervals & 0xFFFF'FFFFu), static_cast<DWORD>(intervals >> 32)};
  return 1;
}

void FakeKernel::Sleep(DWORD milliseconds) {
  const auto lock = Hold();
  calls.push_back("Sleep(" + std::to_string(milliseconds) + ")");
  prioritiesAtSleep.push_back({priorityClass, threadPriority});
  // Returns at once; only the caller's virtual clock moves, and its processor time does not.
  // Widening first keeps the product from overflowing 32 bits, as 5000 ms would.
  Caller().nowNanoseconds += std::int64_t{milliseconds} * 1'000'000;
}

BOOL FakeKernel::QueryPerformanceFrequency(LARGE_INTEGER* frequency) {
  const auto lock = Hold();
  calls.push_back("QueryPerformanceFrequency");
  frequency->QuadPart = counterFrequency;
  return counterFrequency != 0 ? 1 : 0;
}

BOOL FakeKernel::QueryPerformanceCounter(LARGE_INTEGER* count) {
  const auto lock = Hold();
  // Without a counter the read fails before any time passes, and the last error is left alone.
  if (counterFrequency == 0) {
    count->QuadPart = 0;
    return 0;
  }
  const ThreadState caller = Caller();
  std::int64_t& now = caller.nowNanoseconds;
  // Advances before the count is taken, so successive reads by a thread move forward and a loop
  // polling the counter ends.
  now += counterReadNanoseconds;
  caller.threadNanoseconds += counterReadNanoseconds;
  // Whole ticks elapsed, split at whole seconds so long spans cannot overflow.
  constexpr std::int64_t kPerSecond = 1'000'000'000;
  // At 10,000,000 ticks per second, 2,500,000,000 ns gives 2 * 10,000,000 for the whole seconds
  // plus 5,000,000 for the remaining half, 25,000,000 in all.
  count->QuadPart = now / kPerSecond * counterFrequency + now % kPerSecond * counterFrequency / kPerSecond;
  return 1;
}

}  // namespace platform::fake
