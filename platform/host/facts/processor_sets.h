// The kernel's processor sets, of any size, and the calling thread's: the
// processors it may run on now, and those it had before the host side first
// pinned it (Linux keeps the processors per thread, so these are the
// process's as the thread may use them).
#pragma once

#include <sched.h>

#include <cstddef>
#include <memory>
#include <optional>
#include <vector>

namespace platform::host {

// A processor set sized for `processors` (CPU_ALLOC).
class CpuSet {
 public:
  explicit CpuSet(int processors);
  CpuSet(const CpuSet& other);
  CpuSet& operator=(const CpuSet&) = delete;

  bool Allocated() const { return set_ != nullptr; }
  bool Has(unsigned cpu) const;
  void Add(unsigned cpu);
  unsigned Processors() const { return static_cast<unsigned>(processors_); }
  // The processors in the set, in order.
  std::vector<unsigned> Members() const;
  bool operator==(const CpuSet& other) const;

  // The calling thread's set: the result of sched_getaffinity.
  int Read();
  // Puts the set in force for the calling thread: sched_setaffinity's result.
  int Apply() const;

 private:
  struct Free {
    void operator()(cpu_set_t* set) const { CPU_FREE(set); }
  };
  int processors_;
  std::size_t size_;
  std::unique_ptr<cpu_set_t, Free> set_;
};

// The calling thread's processors now, in a set of the kernel's size;
// nothing where the kernel does not answer.
std::optional<CpuSet> ThreadProcessorSet();

// The calling thread's processors before the host side first pinned it, kept
// for the thread's life; nothing while it never was.
std::optional<CpuSet>& SetBeforePinning();

}  // namespace platform::host
