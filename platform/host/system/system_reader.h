// Memory status, system information, version and computer name read from a
// Linux machine: its files below a source root and what the process asks
// the kernel and the processor directly.
#pragma once

#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/host/facts/direct_facts.h"
#include "platform/host/facts/memory_facts.h"
#include "platform/host/facts/rendered_answers.h"
#include "platform/host/facts/rendered_facts.h"
#include "platform/host/facts/source_root.h"
#include "platform/processor.h"
#include "platform/system.h"

namespace platform::host {

class SystemReader final : public SystemServices, public AnsweringService {
 public:
  SystemReader(SourceRoot root, std::function<DirectFacts()> ask);

  void GlobalMemoryStatus(MEMORYSTATUS* buffer) override;
  BOOL GlobalMemoryStatusEx(MEMORYSTATUSEX* buffer) override;
  void GetSystemInfo(SYSTEM_INFO* info) override;
  BOOL GetVersionExA(OSVERSIONINFOA* info) override;
  BOOL GetComputerNameA(char* buffer, DWORD* size) override;
  DWORD GetLastError() override;

  // The memory facts the last memory status was rendered from; nothing
  // before the first.
  std::optional<MemoryFacts> RenderedMemory() const;
  // The facts this service rendered into its last answers beyond their
  // origins (Answers()): the memory in full bytes, added to `facts`.
  void AddRenderedTo(RenderedFacts& facts) const;

 private:
  // Reads the memory facts and keeps them as the last rendered.
  MemoryFacts RenderMemory();
  // A memory figure into its 32-bit field of the memory status, with the
  // field's origin.
  void RenderFigure(const char* field, const Fact<std::uint64_t>& figure, DWORD& out) const;
  // The end of the user part of the address space, read once: the memory
  // status asks for the direct facts only the first time.
  const Fact<std::uint64_t>& CachedUserSpaceEnd();

  SourceRoot root_;
  std::function<DirectFacts()> ask_;
  std::once_flag userSpaceEndRead_;
  Fact<std::uint64_t> userSpaceEnd_;
  mutable std::mutex renderedMutex_;
  std::optional<MemoryFacts> renderedMemory_;
};

// This machine's system service, the one HostSystem() answers with.
SystemReader& HostSystemReader();

}  // namespace platform::host
