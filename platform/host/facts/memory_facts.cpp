#include "platform/host/facts/memory_facts.h"

#include <algorithm>
#include <limits>
#include <string>

#include "platform/host/facts/address_space.h"
#include "platform/host/facts/meminfo.h"

namespace platform::host {
namespace {

std::uint64_t Remaining(std::uint64_t limit, std::uint64_t used) { return limit > used ? limit - used : 0; }

// Kernel figures are summed and scaled without wrapping: a sum beyond 64 bits
// stays at the largest figure, which the 32-bit fields then show as their
// overflow mark, and a share is taken on the exact product.
std::uint64_t SaturatingSum(std::uint64_t a, std::uint64_t b) {
  return a > std::numeric_limits<std::uint64_t>::max() - b ? std::numeric_limits<std::uint64_t>::max() : a + b;
}

// part * 100 / whole for part <= whole, on a product that may need 71 bits.
std::uint32_t PercentOf(std::uint64_t part, std::uint64_t whole) {
  __extension__ using Wide = unsigned __int128;
  return static_cast<std::uint32_t>(static_cast<Wide>(part) * 100 / whole);
}

// The platform's page file is what memory may be promised beyond physical
// memory: its total is the commit limit. Under strict overcommit Linux's
// CommitLimit is exactly that; otherwise the kernel enforces no such limit
// and refuses only a single promise larger than physical memory and swap
// together, which is then the counterpart.
std::optional<std::uint64_t> CommitLimitOf(const MemInfo& memory, OvercommitMode mode) {
  if (mode == OvercommitMode::kStrict) return memory.commitLimit;
  if (memory.memTotal && memory.swapTotal) return SaturatingSum(*memory.memTotal, *memory.swapTotal);
  return std::nullopt;
}

// The user part of the address space this process may use: from the lowest
// address it may map to the end of the user part, within its address-space
// limit. A 64-bit process has far more than a 32-bit field can hold.
std::optional<std::uint64_t> UsableSpaceOf(const AddressSpace& space) {
  std::optional<std::uint64_t> usable;
  if (space.lowest && space.end && *space.end > *space.lowest) usable = *space.end - *space.lowest;
  if (space.limit) usable = usable ? std::min(*usable, *space.limit) : *space.limit;
  return usable;
}

constexpr const char* kPhysicalSource = "/proc/meminfo (MemTotal, MemAvailable)";
constexpr const char* kPageFileSource = "/proc/meminfo (CommitLimit or MemTotal and SwapTotal, Committed_AS)";
constexpr const char* kAddressSpaceSource =
    "/proc/sys/vm/mmap_min_addr, /proc/cpuinfo (address sizes), /proc/self/limits, /proc/self/status";

template <typename T>
Fact<T> FoundOr(std::optional<T> value, const char* source, const std::string& why) {
  return value ? Fact<T>::Found(*value, source) : Fact<T>::Missing(why);
}

}  // namespace

MemoryFacts ReadMemoryFacts(const SourceRoot& root, std::optional<std::uint64_t> userSpaceEnd) {
  const MemInfo memory = ReadMemInfo(root);
  std::optional<std::uint32_t> load;
  if (memory.memTotal && memory.memAvailable && *memory.memTotal > 0)
    load = PercentOf(Remaining(*memory.memTotal, *memory.memAvailable), *memory.memTotal);

  std::optional<std::uint64_t> totalPageFile, availPageFile;
  if (const auto commitLimit = CommitLimitOf(memory, ReadOvercommitMode(root))) {
    totalPageFile = *commitLimit;
    if (memory.committedAs) availPageFile = Remaining(*commitLimit, *memory.committedAs);
  }

  AddressSpace space = ReadAddressSpace(root);
  space.end = userSpaceEnd;
  std::optional<std::uint64_t> totalVirtual, availVirtual;
  if (const auto usable = UsableSpaceOf(space)) {
    totalVirtual = *usable;
    if (space.mapped) availVirtual = Remaining(*usable, *space.mapped);
  }

  // Why a figure is missing is asked of the files only where one is.
  const bool allPhysical = memory.memTotal && memory.memAvailable;
  const std::string physicalWhy = allPhysical ? std::string() : root.WhyUnread("/proc/meminfo");
  const std::string pageFileWhy =
      totalPageFile && availPageFile ? std::string() : "/proc/meminfo gives no commit limit or no swap total";
  const std::string addressWhy =
      totalVirtual && availVirtual ? std::string() : root.WhyUnread("/proc/sys/vm/mmap_min_addr");

  MemoryFacts facts;
  facts.load = FoundOr(load, kPhysicalSource, physicalWhy);
  facts.totalPhysical = FoundOr(memory.memTotal, kPhysicalSource, physicalWhy);
  facts.availablePhysical = FoundOr(memory.memAvailable, kPhysicalSource, physicalWhy);
  facts.totalPageFile = FoundOr(totalPageFile, kPageFileSource, pageFileWhy);
  facts.availablePageFile = FoundOr(availPageFile, kPageFileSource, pageFileWhy);
  facts.totalVirtual = FoundOr(totalVirtual, kAddressSpaceSource, addressWhy);
  facts.availableVirtual = FoundOr(availVirtual, kAddressSpaceSource, addressWhy);
  return facts;
}

}  // namespace platform::host
