#include "platform/host/facts/processor_sets.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace platform::host {
namespace {

// Sets are tried up to this size, should the kernel's be larger than the
// machine's configured processors tell.
constexpr int kMostProcessors = 1 << 20;

// The size of the kernel's processor sets: sched_getaffinity fails with
// EINVAL for a set smaller than the kernel's, so sets grow until it answers.
// Found once for the process.
int KernelSetProcessors() {
  static const int processors = [] {
    const long configured = sysconf(_SC_NPROCESSORS_CONF);
    for (int n = static_cast<int>(std::clamp(configured, long{CPU_SETSIZE}, long{kMostProcessors}));
         n <= kMostProcessors; n *= 2) {
      CpuSet set(n);
      if (!set.Allocated()) return 0;
      if (set.Read() == 0) return n;
      if (errno != EINVAL) return 0;
    }
    return 0;
  }();
  return processors;
}

}  // namespace

CpuSet::CpuSet(int processors)
    : processors_(processors), size_(CPU_ALLOC_SIZE(processors)), set_(CPU_ALLOC(processors)) {
  if (set_) CPU_ZERO_S(size_, set_.get());
}

CpuSet::CpuSet(const CpuSet& other) : CpuSet(other.processors_) {
  if (set_ && other.set_) std::memcpy(set_.get(), other.set_.get(), size_);
}

bool CpuSet::Has(unsigned cpu) const {
  return set_ && cpu < static_cast<unsigned>(processors_) && CPU_ISSET_S(cpu, size_, set_.get());
}

void CpuSet::Add(unsigned cpu) {
  if (set_ && cpu < static_cast<unsigned>(processors_)) CPU_SET_S(cpu, size_, set_.get());
}

std::vector<unsigned> CpuSet::Members() const {
  std::vector<unsigned> members;
  for (unsigned cpu = 0; cpu < Processors(); ++cpu)
    if (Has(cpu)) members.push_back(cpu);
  return members;
}

bool CpuSet::operator==(const CpuSet& other) const {
  return size_ == other.size_ && set_ && other.set_ && CPU_EQUAL_S(size_, set_.get(), other.set_.get());
}

int CpuSet::Read() { return sched_getaffinity(0, size_, set_.get()); }
int CpuSet::Apply() const { return sched_setaffinity(0, size_, set_.get()); }

std::optional<CpuSet> ThreadProcessorSet() {
  const int processors = KernelSetProcessors();
  if (processors == 0) return std::nullopt;
  CpuSet set(processors);
  if (!set.Allocated() || set.Read() != 0) return std::nullopt;
  return set;
}

std::optional<CpuSet>& SetBeforePinning() {
  thread_local std::optional<CpuSet> before;
  return before;
}

}  // namespace platform::host
