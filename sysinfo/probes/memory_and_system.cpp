// Memory status and system information: copies of the platform's records.
#include "platform/system.h"
#include "sysinfo/brisel_sys_info.h"

namespace sysinfo {
namespace {

// An unsigned 32-bit field of the platform taken bit for bit, so that 2 GiB
// and more read as negative numbers.
Integer AsInteger(platform::DWORD value) { return static_cast<Integer>(value); }

}  // namespace

void TBriselSysInfo::CollectMemory() {
  // The call reports no failure: whatever it does not fill reads 0.
  MemoryStatus_ = {};
  MemoryStatus_.dwLength = sizeof MemoryStatus_;
  platform::GlobalMemoryStatus(&MemoryStatus_);
  memMemUsage_ = AsInteger(MemoryStatus_.dwMemoryLoad);
  memTotalPhys_ = AsInteger(MemoryStatus_.dwTotalPhys);
  memFreePhys_ = AsInteger(MemoryStatus_.dwAvailPhys);
  memTotalPageFile_ = AsInteger(MemoryStatus_.dwTotalPageFile);
  memFreePageFile_ = AsInteger(MemoryStatus_.dwAvailPageFile);
  memTotalVirtual_ = AsInteger(MemoryStatus_.dwTotalVirtual);
  memFreeVirtual_ = AsInteger(MemoryStatus_.dwAvailVirtual);
}

void TBriselSysInfo::CollectSystemInformation() {
  SystemInfo_ = {};
  platform::GetSystemInfo(&SystemInfo_);
  cpuArchitecture_ = SystemInfo_.wProcessorArchitecture;
  memPageSize_ = AsInteger(SystemInfo_.dwPageSize);
  osMinApplicationAddress_ = AsInteger(SystemInfo_.lpMinimumApplicationAddress);
  osMaxApplicationAddress_ = AsInteger(SystemInfo_.lpMaximumApplicationAddress);
  cpuActiveMask_ = AsInteger(SystemInfo_.dwActiveProcessorMask);
  cpuNumber_ = AsInteger(SystemInfo_.dwNumberOfProcessors);
  cpuType_ = AsInteger(SystemInfo_.dwProcessorType);
  memAllocationGranularity_ = AsInteger(SystemInfo_.dwAllocationGranularity);
  cpuLevel_ = SystemInfo_.wProcessorLevel;
  cpuRevision_ = SystemInfo_.wProcessorRevision;
}

}  // namespace sysinfo
