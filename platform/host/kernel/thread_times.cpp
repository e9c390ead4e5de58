#include "platform/host/kernel/thread_times.h"

#include <sys/resource.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/host/facts/proc_text.h"
#include "platform/host/facts/source_root.h"

namespace platform::host {
namespace {

// 100-nanosecond intervals between 1 January 1601, where the platform counts
// from, and 1 January 1970, where Linux does.
constexpr std::uint64_t kIntervalsTo1970 = 116'444'736'000'000'000ULL;

FILETIME FileTimeOf(std::uint64_t intervals) {
  return {static_cast<DWORD>(intervals & 0xFFFF'FFFFu), static_cast<DWORD>(intervals >> 32)};
}

// Field `number` (counted from 1) of a /proc stat line; the name in field 2
// is in parentheses and may hold blanks, so fields are counted after it.
std::optional<std::uint64_t> StatField(std::string_view stat, int number) {
  const std::size_t nameEnd = stat.rfind(')');
  if (nameEnd == std::string_view::npos) return std::nullopt;
  std::string_view rest = stat.substr(nameEnd + 1);
  for (int field = 3;; ++field) {
    const std::size_t start = rest.find_first_not_of(' ');
    if (start == std::string_view::npos) return std::nullopt;
    rest.remove_prefix(start);
    const std::size_t end = std::min(rest.find(' '), rest.size());
    if (field == number) return WholeNumber(rest.substr(0, end));
    rest.remove_prefix(end);
  }
}

// When the calling thread started: its start in clock ticks after boot
// (field 22 of /proc/thread-self/stat) and the boot's time (btime of
// /proc/stat), to the clock tick. Read once for each thread, as it never
// changes.
std::optional<std::uint64_t> CreationIntervals() {
  thread_local const std::optional<std::uint64_t> intervals = []() -> std::optional<std::uint64_t> {
    const SourceRoot machine;
    const std::optional<std::string> stat = machine.ReadFile("/proc/thread-self/stat");
    const std::optional<std::string> system = machine.ReadFile("/proc/stat");
    const long hertz = sysconf(_SC_CLK_TCK);
    if (!stat || !system || hertz <= 0) return std::nullopt;
    const std::optional<std::uint64_t> ticks = StatField(*stat, 22);
    const std::optional<std::string_view> btime = LineStartingWith(*system, "btime ");
    if (!ticks || !btime) return std::nullopt;
    const std::optional<std::uint64_t> bootSeconds = WholeNumber(TrimBlanks(btime->substr(6)));
    if (!bootSeconds) return std::nullopt;
    return kIntervalsTo1970 + *bootSeconds * 10'000'000ULL + *ticks * 10'000'000ULL / static_cast<std::uint64_t>(hertz);
  }();
  return intervals;
}

}  // namespace

bool CallingThreadTimes(FILETIME& creationTime, FILETIME& exitTime, FILETIME& kernelTime, FILETIME& userTime) {
  // The thread's whole processor time, to the nanosecond; Linux brings it up
  // to date as it is read.
  timespec total{};
  if (clock_gettime(CLOCK_THREAD_CPUTIME_ID, &total) != 0) return false;
  // Its share in the kernel, as Linux splits it: the sampled system time,
  // scaled to the thread's processor time as of its last clock tick, so
  // never more than the whole.
  rusage usage{};
  if (getrusage(RUSAGE_THREAD, &usage) != 0) return false;
  const std::optional<std::uint64_t> created = CreationIntervals();
  if (!created) return false;
  const std::uint64_t totalIntervals =
      static_cast<std::uint64_t>(total.tv_sec) * 10'000'000ULL + static_cast<std::uint64_t>(total.tv_nsec) / 100;
  const std::uint64_t kernelIntervals =
      std::min<std::uint64_t>(totalIntervals, static_cast<std::uint64_t>(usage.ru_stime.tv_sec) * 10'000'000ULL +
                                   static_cast<std::uint64_t>(usage.ru_stime.tv_usec) * 10);
  creationTime = FileTimeOf(*created);
  // A thread that runs has no exit time; the platform leaves the field
  // undefined then, and this layer leaves it 0.
  exitTime = FileTimeOf(0);
  kernelTime = FileTimeOf(kernelIntervals);
  userTime = FileTimeOf(totalIntervals - kernelIntervals);
  return true;
}

}  // namespace platform::host
