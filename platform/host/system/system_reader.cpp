/*
 * Fills the platform's system structures from facts, each a value that may be absent plus the
 * origin it came from, and renders origins beside the answers. The two memory calls share one
 * reader that fetches fresh figures each time and keeps the last set under a mutex for the two
 * accessors. The end of user space is instead read once and shared by the memory calls and the
 * system information. Other direct facts come from calling `ask_` anew in each query that needs
 * them.
 */
#include "platform/host/system/system_reader.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <optional>

#include "platform/answer_places.h"
#include "platform/host/facts/address_space.h"
#include "platform/host/facts/memory_facts.h"
#include "platform/host/facts/kernel_release.h"
#include "platform/host/kernel/last_error.h"
#include "platform/host/kernel/name_buffer.h"
#include "platform/host/facts/processor_identity.h"
#include "platform/host/facts/system_info_facts.h"

namespace platform::host {
namespace {

// A size or address that does not fit a 32-bit field is reported as the
// platform reports it to a 32-bit program: 0xFFFFFFFF, its mark of an
// overflow. Figures from 2 GiB up to that are reported as they are.
bool Fits32(std::uint64_t value) { return value <= 0xFFFF'FFFFu; }
// 5 GiB (0x140000000) gives 0xFFFFFFFF, where a plain cast would give 0x40000000, a believable 1
// GiB; 3 GiB stays 0xC0000000.
SIZE_T32 Fit32(std::uint64_t value) { return Fits32(value) ? static_cast<SIZE_T32>(value) : 0xFFFF'FFFFu; }

namespace answers = platform::answers;

std::string Place(const char* call, const char* field) { return answers::AnswerPlace(call, field); }

}  // namespace

// Reads nothing yet: `ask` is kept and called when a query needs it.
SystemReader::SystemReader(SourceRoot root, std::function<DirectFacts()> ask)
    : root_(std::move(root)), ask_(std::move(ask)) {}

// A field whose fact has no value keeps what the caller had in it, whereas GlobalMemoryStatusEx
// writes 0 there.
void SystemReader::GlobalMemoryStatus(MEMORYSTATUS* buffer) {
  if (buffer == nullptr) return;
  buffer->dwLength = sizeof(MEMORYSTATUS);  // the platform sets it itself

  // One reading serves all seven fields, so the total and available figures belong together.
  const MemoryFacts facts = RenderMemory();
  if (facts.load.value) buffer->dwMemoryLoad = *facts.load.value;
  RenderFrom(Place(answers::kGlobalMemoryStatus, answers::kMemoryLoad), facts.load);
  RenderFigure(answers::kTotalPhys, facts.totalPhysical, buffer->dwTotalPhys);
  RenderFigure(answers::kAvailPhys, facts.availablePhysical, buffer->dwAvailPhys);
  RenderFigure(answers::kTotalPageFile, facts.totalPageFile, buffer->dwTotalPageFile);
  RenderFigure(answers::kAvailPageFile, facts.availablePageFile, buffer->dwAvailPageFile);
  RenderFigure(answers::kTotalVirtual, facts.totalVirtual, buffer->dwTotalVirtual);
  RenderFigure(answers::kAvailVirtual, facts.availableVirtual, buffer->dwAvailVirtual);
}

// The origin is rendered even when the figure is absent and `out` is left alone, so the answer
// still tells why.
void SystemReader::RenderFigure(const char* field, const Fact<std::uint64_t>& figure, DWORD& out) const {
  if (figure.value) out = Fit32(*figure.value);
  // Only a figure that did not fit reads 0xFFFFFFFF as the overflow mark;
  // one of exactly 0xFFFFFFFF bytes is that many bytes.
  const bool clamped = figure.value && !Fits32(*figure.value);
  RenderFrom(Place(answers::kGlobalMemoryStatus, field), figure,
             clamped ? "; above 4 GiB, it reads 0xFFFFFFFF, as the platform's 32-bit field reports an overflow" : "");
}

BOOL SystemReader::GlobalMemoryStatusEx(MEMORYSTATUSEX* buffer) {
  // Here the caller must set dwLength beforehand. A refused call returns before any reading, so
  // the facts kept from the last memory status stay. A successful one replaces them but renders no
  // origins itself.
  if (buffer == nullptr || buffer->dwLength != sizeof(MEMORYSTATUSEX)) return FailWith(ERROR_INVALID_PARAMETER);
  // The same figures in full; one the machine has no source for reads 0,
  // as the platform's structure has no way to leave it out.
  const MemoryFacts facts = RenderMemory();
  buffer->dwMemoryLoad = facts.load.value.value_or(0);
  buffer->ullTotalPhys = facts.totalPhysical.value.value_or(0);
  buffer->ullAvailPhys = facts.availablePhysical.value.value_or(0);
  buffer->ullTotalPageFile = facts.totalPageFile.value.value_or(0);
  buffer->ullAvailPageFile = facts.availablePageFile.value.value_or(0);
  buffer->ullTotalVirtual = facts.totalVirtual.value.value_or(0);
  buffer->ullAvailVirtual = facts.availableVirtual.value.value_or(0);
  buffer->ullAvailExtendedVirtual = 0;
  return 1;
}

void SystemReader::GetSystemInfo(SYSTEM_INFO* info) {
  if (info == nullptr) return;
  // This one result supplies the processor and page size fields; the address limits below are read
  // separately.
  SystemInfoFacts facts = SystemInfoFactsOf(ask_());
  // Architecture has a value of its own for "unknown"; the other fields are left as passed when
  // their fact is absent.
  info->wProcessorArchitecture = facts.architecture.value.value_or(PROCESSOR_ARCHITECTURE_UNKNOWN);
  if (facts.pageSize.value) {
    info->dwPageSize = Fit32(*facts.pageSize.value);
    // Linux maps memory at any page boundary.
    info->dwAllocationGranularity = info->dwPageSize;
  }
  Fact<std::uint64_t> lowest = LowestAddressFact(root_);
  if (lowest.value) info->lpMinimumApplicationAddress = Fit32(*lowest.value);
  const Fact<std::uint64_t>& end = CachedUserSpaceEnd();
  // The end is exclusive, so an end of 0xC0000000 gives 0xBFFFFFFF, and 0x7FFFFFFFF000 no longer
  // fits and gives 0xFFFFFFFF. An end of 0 is passed over because subtracting 1 would wrap round
  // and read as an overflow.
  if (end.value && *end.value > 0) info->lpMaximumApplicationAddress = Fit32(*end.value - 1);
  if (facts.processors.value) {
    info->dwActiveProcessorMask = facts.processors.value->activeMask;
    info->dwNumberOfProcessors = facts.processors.value->count;
  }
  if (facts.type.value) info->dwProcessorType = *facts.type.value;
  if (facts.level.value) info->wProcessorLevel = *facts.level.value;
  if (facts.revision.value) info->wProcessorRevision = *facts.revision.value;
  // Generic in the fact's type, since the fields below rest on facts of different types.
  const auto render = [&](const char* field, const auto& fact, std::string note = {}) {
    RenderFrom(Place(answers::kGetSystemInfo, field), fact, std::move(note));
  };
  render(answers::kProcessorArchitecture, facts.architecture);
  render(answers::kPageSize, facts.pageSize);
  render(answers::kAllocationGranularity, facts.allocationGranularity);
  render(answers::kMinimumApplicationAddress, lowest);
  render(answers::kMaximumApplicationAddress, end,
         ": the end of user space less 1; for a 64-bit process the 32-bit field reads 0xFFFFFFFF");
  // Mask and count are two parts of one fact, so both fields render the same origin.
  render(answers::kActiveProcessorMask, facts.processors);
  render(answers::kNumberOfProcessors, facts.processors);
  render(answers::kProcessorType, facts.type);
  render(answers::kProcessorLevel, facts.level);
  render(answers::kProcessorRevision, facts.revision);
}

BOOL SystemReader::GetVersionExA(OSVERSIONINFOA* info) {
  if (info == nullptr) return FailWith(ERROR_INVALID_PARAMETER);
  // A wrong size has a different error from a null pointer; either way nothing is filled or
  // rendered.
  if (info->dwOSVersionInfoSize != sizeof(OSVERSIONINFOA)) return FailWith(ERROR_INSUFFICIENT_BUFFER);
  const Fact<KernelVersion> version = KernelVersionOf(ask_().release);
  // The three numbers come from one fact: they are set together or left together.
  if (version.value) {
    info->dwMajorVersion = version.value->major;
    info->dwMinorVersion = version.value->minor;
    info->dwBuildNumber = version.value->build;
  }
  for (const char* field : {answers::kMajorVersion, answers::kMinorVersion, answers::kBuildNumber})
    RenderFrom(Place(answers::kGetVersionEx, field), version);
  // Linux is of the NT family: one kernel for every edition, no 95/98 BIOS
  // area. It has no service packs, so their text is empty.
  info->dwPlatformId = VER_PLATFORM_WIN32_NT;
  Render(Place(answers::kGetVersionEx, answers::kPlatformId), AnswerKind::kContract,
         "2, the NT family: Linux has one kernel for every edition and no 95/98 BIOS area");
  // Clears the whole array, so none of the caller's old bytes remain behind the empty text.
  std::memset(info->szCSDVersion, 0, sizeof info->szCSDVersion);
  Render(Place(answers::kGetVersionEx, answers::kCSDVersion), AnswerKind::kNoCounterpart,
         "Linux has no service packs: the version call gives no such text");
  return 1;
}

BOOL SystemReader::GetComputerNameA(char* buffer, DWORD* size) {
  const std::string name = ask_().nodename;
  // Rendered before the copy, so the origin is told even if the caller's buffer proves too small.
  // An empty name is rendered as missing but still goes on to CopyName, which decides the call's
  // result.
  RenderFrom(Place(answers::kGetComputerName, answers::kNameBuffer),
             name.empty() ? Fact<std::string>::Missing("uname gave no node name")
                          : Fact<std::string>::Found(name, "uname: the node name"));
  return CopyName(name, buffer, size, CopiedLength::kWithoutZero, ERROR_BUFFER_OVERFLOW);
}

DWORD SystemReader::GetLastError() { return LastError(); }


MemoryFacts SystemReader::RenderMemory() {
  // Read before the lock is taken, so the accessors never wait for file reading. Of two calls at
  // once, each returns its own figures and the one that locks last is kept.
  MemoryFacts facts = ReadMemoryFacts(root_, CachedUserSpaceEnd().value);
  const std::lock_guard lock(renderedMutex_);
  renderedMemory_ = facts;
  return facts;
}

std::optional<MemoryFacts> SystemReader::RenderedMemory() const {
  const std::lock_guard lock(renderedMutex_);
  // The copy is made while the lock is still held, so a memory status running meanwhile cannot
  // change it halfway.
  return renderedMemory_;
}

void SystemReader::AddRenderedTo(RenderedFacts& facts) const {
  const std::lock_guard lock(renderedMutex_);
  // Replaces whatever `facts` held for the memory, with nothing if no memory status has been read
  // yet.
  facts.memory = renderedMemory_;
}

const Fact<std::uint64_t>& SystemReader::CachedUserSpaceEnd() {
  // An end that could not be found is kept like any other and not looked for again. After this
  // call nothing writes the member, so callers may hold the reference without a lock.
  std::call_once(userSpaceEndRead_, [&] { userSpaceEnd_ = UserSpaceEndFact(root_, ask_().pageSize); });
  return userSpaceEnd_;
}

}  // namespace platform::host
