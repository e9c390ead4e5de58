#include "platform/host/kernel/affinity_host.h"

#include <sched.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "platform/host/facts/processor_sets.h"
#include "platform/host/facts/failure_log.h"
#include "platform/host/kernel/last_error.h"

namespace platform::host {
namespace {

// The system's list of active processors, as "0-14,16", and the most it
// is taken to name.
constexpr const char* kOnlineList = "/sys/devices/system/cpu/online";
constexpr unsigned kMostOnline = 1u << 20;

// The processors of one group in a set, as the group's mask.
KAFFINITY MaskOfGroup(const CpuSet& set, WORD group) {
  KAFFINITY mask = 0;
  for (unsigned bit = 0; bit < MAXIMUM_PROC_PER_GROUP; ++bit)
    if (set.Has(group * MAXIMUM_PROC_PER_GROUP + bit)) mask |= KAFFINITY{1} << bit;
  return mask;
}

// The thread's processors before this layer first pinned it: pins inside
// pins give back the same whole set.
std::optional<CpuSet>& Original() { return SetBeforePinning(); }

const CpuSet& ProcessSetOr(const CpuSet& current) { return Original() ? *Original() : current; }

// What a refused sched_setaffinity means on the platform: no right to it,
// or processors that are not there (gone offline, taken from the process).
BOOL FailSetting() { return FailWith(errno == EPERM ? ERROR_ACCESS_DENIED : ERROR_INVALID_PARAMETER); }

// Puts `wanted` in force, keeping the thread's set before the first change.
// Where `wanted` is the original's own (as given back after a pin), the
// whole original is put back, also its processors that the caller's shape
// cannot name.
// A set already in force is not put in force again: a pin inside a pin, and
// giving it back, cost no call.
BOOL Apply(const CpuSet& wanted, bool wholeOriginal, const CpuSet& current) {
  if (wholeOriginal) return *Original() == current || Original()->Apply() == 0 ? 1 : FailSetting();
  if (!(wanted == current) && wanted.Apply() != 0) return FailSetting();
  if (!Original()) Original().emplace(current);
  return 1;
}

// The group the thread runs in now: that of the processor it is on, where
// its set holds it, else the first group its set has a processor in.
WORD GroupOf(const CpuSet& set) {
  const int cpu = sched_getcpu();
  if (cpu >= 0 && set.Has(static_cast<unsigned>(cpu))) return static_cast<WORD>(cpu / MAXIMUM_PROC_PER_GROUP);
  for (unsigned c = 0; c < set.Processors(); ++c)
    if (set.Has(c)) return static_cast<WORD>(c / MAXIMUM_PROC_PER_GROUP);
  return 0;
}

GROUP_AFFINITY GroupAffinityOf(const CpuSet& set) {
  GROUP_AFFINITY affinity;
  affinity.Group = GroupOf(set);
  affinity.Mask = MaskOfGroup(set, affinity.Group);
  return affinity;
}

// The low 32 processors of a set, as a mask.
DWORD_PTR LowMaskOf(const CpuSet& set) { return static_cast<DWORD_PTR>(MaskOfGroup(set, 0) & 0xffff'ffffu); }

// The active processors, from the system's list; nothing where it cannot
// be read or parsed.
std::optional<std::vector<unsigned>> OnlineProcessors() {
  std::ifstream file(kOnlineList);
  std::string list;
  if (!file || !std::getline(file, list)) {
    ThisMachineFailures().Add("GetActiveProcessorCount", std::string(kOnlineList) + " cannot be read");
    return std::nullopt;
  }
  std::vector<unsigned> processors;
  std::istringstream ranges(list);
  std::string range;
  while (std::getline(ranges, range, ',')) {
    unsigned first = 0;
    unsigned last = 0;
    char dash = 0;
    std::istringstream in(range);
    if (!(in >> first)) return std::nullopt;
    last = first;
    if (in >> dash && (dash != '-' || !(in >> last) || last < first)) return std::nullopt;
    if (last >= kMostOnline) return std::nullopt;
    for (unsigned cpu = first; cpu <= last; ++cpu) processors.push_back(cpu);
  }
  return processors;
}

}  // namespace

DWORD CurrentProcessorNumber() {
  // The number as the 32-bit call gives it: within the thread's group.
  PROCESSOR_NUMBER processor;
  CurrentProcessorNumberEx(&processor);
  return processor.Number;
}

void CurrentProcessorNumberEx(PROCESSOR_NUMBER* processor) {
  const int cpu = sched_getcpu();
  *processor = PROCESSOR_NUMBER{};
  if (cpu < 0) return;
  processor->Group = static_cast<WORD>(cpu / MAXIMUM_PROC_PER_GROUP);
  processor->Number = static_cast<BYTE>(cpu % MAXIMUM_PROC_PER_GROUP);
}

DWORD_PTR SetCallingThreadAffinityMask(DWORD_PTR mask) {
  const std::optional<CpuSet> current = ThreadProcessorSet();
  if (!current) return FailWith(ERROR_INVALID_PARAMETER);
  const CpuSet& process = ProcessSetOr(*current);
  if (mask == 0) return FailWith(ERROR_INVALID_PARAMETER);
  CpuSet wanted(static_cast<int>(current->Processors()));
  for (unsigned cpu = 0; cpu < 32; ++cpu) {
    if ((mask & (DWORD_PTR{1} << cpu)) == 0) continue;
    if (!process.Has(cpu)) return FailWith(ERROR_INVALID_PARAMETER);
    wanted.Add(cpu);
  }
  const DWORD_PTR previous = LowMaskOf(*current);
  // The mask a 32-bit program sees leaves out processors 32 and up; setting
  // the mask of the original set again puts all of it back (only where the
  // process's first 32 processors are just the one pinned to does pinning
  // to it give the whole set; the fastest of a measurement's sub-spans still
  // holds there).
  const bool whole = Original() && mask == LowMaskOf(*Original());
  return Apply(wanted, whole, *current) != 0 ? previous : 0;
}

BOOL ProcessAffinityMask(DWORD_PTR* processMask, DWORD_PTR* systemMask) {
  const std::optional<CpuSet> current = ThreadProcessorSet();
  if (!current) return FailWith(ERROR_INVALID_PARAMETER);
  *processMask = LowMaskOf(ProcessSetOr(*current));
  const long configured = sysconf(_SC_NPROCESSORS_CONF);
  *systemMask = configured >= 32 ? ~DWORD_PTR{0} : (DWORD_PTR{1} << std::max(configured, 1L)) - 1;
  return 1;
}

BOOL SetCallingThreadGroupAffinity(const GROUP_AFFINITY& affinity, GROUP_AFFINITY* previous) {
  if (affinity.Mask == 0) return FailWith(ERROR_INVALID_PARAMETER);
  const std::optional<CpuSet> current = ThreadProcessorSet();
  if (!current) return FailWith(ERROR_INVALID_PARAMETER);
  const CpuSet& process = ProcessSetOr(*current);
  CpuSet wanted(static_cast<int>(current->Processors()));
  for (unsigned bit = 0; bit < MAXIMUM_PROC_PER_GROUP; ++bit) {
    if ((affinity.Mask & (KAFFINITY{1} << bit)) == 0) continue;
    const unsigned cpu = affinity.Group * MAXIMUM_PROC_PER_GROUP + bit;
    if (!process.Has(cpu)) return FailWith(ERROR_INVALID_PARAMETER);
    wanted.Add(cpu);
  }
  const GROUP_AFFINITY before = GroupAffinityOf(*current);
  // A Linux thread may span groups, a thread of the platform never does: the
  // group's part of the original set, given back, puts back all of it.
  const bool whole = Original() && affinity.Mask == MaskOfGroup(*Original(), affinity.Group);
  if (Apply(wanted, whole, *current) == 0) return 0;
  if (previous != nullptr) *previous = before;
  return 1;
}

BOOL CallingThreadGroupAffinity(GROUP_AFFINITY* affinity) {
  const std::optional<CpuSet> current = ThreadProcessorSet();
  if (!current) return FailWith(ERROR_INVALID_PARAMETER);
  *affinity = GroupAffinityOf(*current);
  return 1;
}

DWORD ActiveProcessorCount(WORD group) {
  const auto online = OnlineProcessors();
  if (!online) return FailWith(ERROR_INVALID_PARAMETER);
  if (group == ALL_PROCESSOR_GROUPS) return static_cast<DWORD>(online->size());
  const auto inGroup = std::count_if(online->begin(), online->end(),
                                     [group](unsigned cpu) { return cpu / MAXIMUM_PROC_PER_GROUP == group; });
  if (inGroup == 0) return FailWith(ERROR_INVALID_PARAMETER);
  return static_cast<DWORD>(inGroup);
}

WORD ActiveProcessorGroupCount() {
  const auto online = OnlineProcessors();
  if (!online || online->empty()) {
    FailWith(ERROR_INVALID_PARAMETER);
    return 0;
  }
  return static_cast<WORD>(*std::max_element(online->begin(), online->end()) / MAXIMUM_PROC_PER_GROUP + 1);
}

BOOL ProcessDefaultCpuSetMasks(GROUP_AFFINITY* masks, WORD count, WORD* required) {
  const std::optional<CpuSet> current = ThreadProcessorSet();
  if (!current) return FailWith(ERROR_INVALID_PARAMETER);
  // Linux always keeps a set for the thread, so the process is given as
  // restricted to it, also where that is every processor.
  const CpuSet& process = ProcessSetOr(*current);
  std::vector<GROUP_AFFINITY> groups;
  const unsigned groupCount = (process.Processors() + MAXIMUM_PROC_PER_GROUP - 1) / MAXIMUM_PROC_PER_GROUP;
  for (unsigned group = 0; group < groupCount; ++group) {
    GROUP_AFFINITY affinity;
    affinity.Group = static_cast<WORD>(group);
    affinity.Mask = MaskOfGroup(process, affinity.Group);
    if (affinity.Mask != 0) groups.push_back(affinity);
  }
  *required = static_cast<WORD>(groups.size());
  if (count < groups.size() || (masks == nullptr && !groups.empty())) return FailWith(ERROR_INSUFFICIENT_BUFFER);
  std::copy(groups.begin(), groups.end(), masks);
  return 1;
}

}  // namespace platform::host
