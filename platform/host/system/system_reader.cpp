#include "platform/host/system/system_reader.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <optional>

#include "platform/host/facts/address_space.h"
#include "platform/host/facts/kernel_release.h"
#include "platform/host/kernel/last_error.h"
#include "platform/host/facts/meminfo.h"
#include "platform/host/kernel/name_buffer.h"
#include "platform/host/facts/processor_identity.h"
#include "platform/host/facts/source_notes.h"

namespace platform::host {
namespace {

// A size or address that does not fit a 32-bit field is reported as the
// platform reports it to a 32-bit program: 0xFFFFFFFF, its mark of an
// overflow. Figures from 2 GiB up to that are reported as they are.
SIZE_T32 Fit32(std::uint64_t value) { return value > 0xFFFF'FFFFu ? 0xFFFF'FFFFu : static_cast<SIZE_T32>(value); }

std::uint64_t Remaining(std::uint64_t limit, std::uint64_t used) { return limit > used ? limit - used : 0; }

// Kernel figures are summed and scaled without wrapping: a sum beyond 64 bits
// stays at the largest figure, which the 32-bit fields then show as their
// overflow mark, and a share is taken on the exact product.
std::uint64_t SaturatingSum(std::uint64_t a, std::uint64_t b) {
  return a > std::numeric_limits<std::uint64_t>::max() - b ? std::numeric_limits<std::uint64_t>::max() : a + b;
}

// part * 100 / whole for part <= whole, on a product that may need 71 bits.
DWORD PercentOf(std::uint64_t part, std::uint64_t whole) {
  __extension__ using Wide = unsigned __int128;
  return static_cast<DWORD>(static_cast<Wide>(part) * 100 / whole);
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

// The memory status in full bytes; a figure without a source is absent.
struct MemoryFigures {
  std::optional<DWORD> load;
  std::optional<std::uint64_t> totalPhys;
  std::optional<std::uint64_t> availPhys;
  std::optional<std::uint64_t> totalPageFile;
  std::optional<std::uint64_t> availPageFile;
  std::optional<std::uint64_t> totalVirtual;
  std::optional<std::uint64_t> availVirtual;
};

MemoryFigures ReadMemoryFigures(const SourceRoot& root, std::optional<std::uint64_t> userSpaceEnd) {
  MemoryFigures figures;
  const MemInfo memory = ReadMemInfo(root);
  figures.totalPhys = memory.memTotal;
  figures.availPhys = memory.memAvailable;
  if (memory.memTotal && memory.memAvailable && *memory.memTotal > 0) {
    const std::uint64_t inUse = Remaining(*memory.memTotal, *memory.memAvailable);
    figures.load = PercentOf(inUse, *memory.memTotal);
  }

  if (const auto commitLimit = CommitLimitOf(memory, ReadOvercommitMode(root))) {
    figures.totalPageFile = *commitLimit;
    if (memory.committedAs) figures.availPageFile = Remaining(*commitLimit, *memory.committedAs);
  }

  AddressSpace space = ReadAddressSpace(root);
  space.end = userSpaceEnd;
  if (const auto usable = UsableSpaceOf(space)) {
    figures.totalVirtual = *usable;
    if (space.mapped) figures.availVirtual = Remaining(*usable, *space.mapped);
  }
  return figures;
}

// Where the memory figures came from, for the report of sources.
void NoteMemorySources(const SourceRoot& root, const MemoryFigures& figures) {
  if (!NotingSources()) return;
  if (figures.totalPhys)
    NoteSource("GlobalMemoryStatus physical", "/proc/meminfo (MemTotal, MemAvailable)");
  else
    NoteMissing("GlobalMemoryStatus physical", root.WhyUnread("/proc/meminfo"));
  if (figures.totalPageFile)
    NoteSource("GlobalMemoryStatus page file", "/proc/meminfo (CommitLimit or MemTotal and SwapTotal, Committed_AS)");
  else
    NoteMissing("GlobalMemoryStatus page file", "/proc/meminfo gives no commit limit or no swap total");
  if (figures.totalVirtual)
    NoteSource("GlobalMemoryStatus address space",
               "/proc/sys/vm/mmap_min_addr, /proc/cpuinfo (address sizes), /proc/self/limits, /proc/self/status");
  else
    NoteMissing("GlobalMemoryStatus address space", root.WhyUnread("/proc/sys/vm/mmap_min_addr"));
}

}  // namespace

SystemReader::SystemReader(SourceRoot root, std::function<DirectFacts()> ask)
    : root_(std::move(root)), ask_(std::move(ask)) {}

void SystemReader::GlobalMemoryStatus(MEMORYSTATUS* buffer) {
  if (buffer == nullptr) return;
  buffer->dwLength = sizeof(MEMORYSTATUS);  // the platform sets it itself

  const MemoryFigures figures = ReadMemoryFigures(root_, CachedUserSpaceEnd());
  NoteMemorySources(root_, figures);
  if (figures.load) buffer->dwMemoryLoad = *figures.load;
  if (figures.totalPhys) buffer->dwTotalPhys = Fit32(*figures.totalPhys);
  if (figures.availPhys) buffer->dwAvailPhys = Fit32(*figures.availPhys);
  if (figures.totalPageFile) buffer->dwTotalPageFile = Fit32(*figures.totalPageFile);
  if (figures.availPageFile) buffer->dwAvailPageFile = Fit32(*figures.availPageFile);
  if (figures.totalVirtual) buffer->dwTotalVirtual = Fit32(*figures.totalVirtual);
  if (figures.availVirtual) buffer->dwAvailVirtual = Fit32(*figures.availVirtual);
}

BOOL SystemReader::GlobalMemoryStatusEx(MEMORYSTATUSEX* buffer) {
  if (buffer == nullptr || buffer->dwLength != sizeof(MEMORYSTATUSEX)) return FailWith(ERROR_INVALID_PARAMETER);
  // The same figures in full; one the machine has no source for reads 0.
  const MemoryFigures figures = ReadMemoryFigures(root_, CachedUserSpaceEnd());
  buffer->dwMemoryLoad = figures.load.value_or(0);
  buffer->ullTotalPhys = figures.totalPhys.value_or(0);
  buffer->ullAvailPhys = figures.availPhys.value_or(0);
  buffer->ullTotalPageFile = figures.totalPageFile.value_or(0);
  buffer->ullAvailPageFile = figures.availPageFile.value_or(0);
  buffer->ullTotalVirtual = figures.totalVirtual.value_or(0);
  buffer->ullAvailVirtual = figures.availVirtual.value_or(0);
  buffer->ullAvailExtendedVirtual = 0;
  return 1;
}

void SystemReader::GetSystemInfo(SYSTEM_INFO* info) {
  if (info == nullptr) return;
  const DirectFacts facts = ask_();
  info->wProcessorArchitecture = ProcessorArchitectureOf(facts.machine);
  if (facts.pageSize > 0) {
    info->dwPageSize = Fit32(facts.pageSize);
    // Linux maps memory at any page boundary.
    info->dwAllocationGranularity = info->dwPageSize;
  }
  if (const auto lowest = ReadLowestAddress(root_)) info->lpMinimumApplicationAddress = Fit32(*lowest);
  if (const auto end = CachedUserSpaceEnd(); end && *end > 0) {
    info->lpMaximumApplicationAddress = Fit32(*end - 1);
  }
  if (!facts.allowedProcessors.empty()) {
    const ProcessorSet processors = ProcessorSetOf(facts.allowedProcessors);
    info->dwActiveProcessorMask = processors.activeMask;
    info->dwNumberOfProcessors = processors.count;
  }
  if (const auto identity = ProcessorIdentityOf(facts.cpuidSignature)) {
    info->dwProcessorType = identity->type;
    info->wProcessorLevel = identity->level;
    info->wProcessorRevision = identity->revision;
  }
}

BOOL SystemReader::GetVersionExA(OSVERSIONINFOA* info) {
  if (info == nullptr) return FailWith(ERROR_INVALID_PARAMETER);
  if (info->dwOSVersionInfoSize != sizeof(OSVERSIONINFOA)) return FailWith(ERROR_INSUFFICIENT_BUFFER);
  const std::string release = ask_().release;
  if (const auto version = ParseKernelRelease(release)) {
    info->dwMajorVersion = version->major;
    info->dwMinorVersion = version->minor;
    info->dwBuildNumber = version->build;
    NoteSource("GetVersionExA", "uname: the kernel release " + release);
  } else {
    NoteMissing("GetVersionExA", release.empty() ? "uname gives no kernel release"
                                                 : "the kernel release \"" + release + "\" has no version numbers");
  }
  // Linux is of the NT family: one kernel for every edition, no 95/98 BIOS
  // area. It has no service packs, so their text is empty.
  info->dwPlatformId = VER_PLATFORM_WIN32_NT;
  std::memset(info->szCSDVersion, 0, sizeof info->szCSDVersion);
  return 1;
}

BOOL SystemReader::GetComputerNameA(char* buffer, DWORD* size) {
  return CopyName(ask_().nodename, buffer, size, CopiedLength::kWithoutZero, ERROR_BUFFER_OVERFLOW);
}

DWORD SystemReader::GetLastError() { return LastError(); }


std::optional<std::uint64_t> SystemReader::CachedUserSpaceEnd() {
  std::call_once(userSpaceEndRead_, [&] { userSpaceEnd_ = ReadUserSpaceEnd(root_, ask_().pageSize); });
  return userSpaceEnd_;
}

}  // namespace platform::host
