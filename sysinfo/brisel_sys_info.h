// TBriselSysInfo: a non-visual component that describes the machine it runs
// on. It measures the processor clock on every read of cpuSpeed, looks up the
// host address on every read of cmpIPAddress, and takes a one-time snapshot
// of everything else when it is constructed.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "platform/system.h"
#include "platform/win32_types.h"
#include "sysinfo/component.h"
#include "sysinfo/published_properties.h"
#include "sysinfo/types.h"

namespace platform {
class TRegistry;
}

namespace sysinfo {

// The cycles counted over one span of the tick-rate measurement.
struct TCycleSpan {
  std::uint64_t Start = 0;
  std::uint64_t Stop = 0;
  std::int64_t Difference = 0;
};

// What a core-clock reading found.
enum class TCoreClockState {
  // The clock the core runs at.
  Settled,
  // The core was still getting faster when the reading stopped: the clock
  // it had reached by then, not the one it is on its way to.
  Rising,
  // Every timed stretch lost the processor (to preemption, a migration, a
  // long interrupt) or too few were left to tell: nothing can be said now.
  NotMeasurableNow,
  // The chain cannot be run or timed on this machine.
  Unmeasurable,
  // The thread cannot be moved to the processor asked for (it is not the
  // process's any more, or it is offline).
  ProcessorUnavailable,
};

struct TCoreClockReading {
  Extended MHz = 0;  // 0 unless Settled or Rising
  TCoreClockState State = TCoreClockState::Unmeasurable;
  platform::DWORD Processor = 0;  // where it was measured, or asked for
};

class TBriselSysInfo : public TComponent {
 public:
  explicit TBriselSysInfo(TComponent* owner);
  ~TBriselSysInfo() override;

  // Published properties: one read and one write accessor each.
#define BRISEL_DECLARE_STORED(name, type) \
  type name() const { return name##_; }   \
  void set_##name(type) {}
#define BRISEL_DECLARE_MEASURED(name, type, reader) \
  type name() const { return reader(); }            \
  void set_##name(type) {}
#define BRISEL_DECLARE_SELECTING(name, type, writer) \
  type name() const { return name##_; }              \
  void set_##name(type value) { writer(value); }
  BRISEL_PUBLISHED_PROPERTIES(BRISEL_DECLARE_STORED, BRISEL_DECLARE_MEASURED, BRISEL_DECLARE_SELECTING)
#undef BRISEL_DECLARE_STORED
#undef BRISEL_DECLARE_MEASURED
#undef BRISEL_DECLARE_SELECTING

  // Internal operations. They are not published; they are reachable so that
  // each can be exercised on its own.

  // Processor clock.
  Extended MeasureClockMHz() const;
  // Beside cpuSpeed: the clock the calling processor's core reaches while it
  // runs a chain of dependent instructions, in MHz; 0 where it cannot be
  // measured, now or at all. Where the time-stamp counter runs at a
  // constant rate, cpuSpeed shows the counter's rate and this shows the
  // cores' clock. The readings need no component's state, so they can run
  // on other threads while a component is being constructed.
  static Extended MeasureCoreClockMHz();
  // The same reading on the calling processor, with what it found: a
  // reading that is not Settled must not be taken for a slow core.
  static TCoreClockReading ReadCoreClock();
  // The same on `processor` (numbered across the platform's processor
  // groups, as the kernel numbers it), with the thread moved there for the
  // reading and given back its processors afterwards.
  static TCoreClockReading ReadCoreClockOf(platform::DWORD processor);
  // A processor the process may run on for core-clock readings: the one the
  // thread runs on where that is the process's and not `avoid`, else the
  // lowest of the process's other than `avoid`; nothing where the system
  // does not tell which processors the process may use.
  std::optional<platform::DWORD> ProcessorForReadings(std::optional<platform::DWORD> avoid = std::nullopt) const;
  // The processors the process may run on, numbered across groups, in
  // order: those of its default set, or, where it has none, every active
  // processor of every group; none where the system does not tell.
  static std::vector<platform::DWORD> ProcessProcessors();
  // Whether the time-stamp counter runs at a constant rate, whatever the
  // cores' clock (CPUID leaf 0x80000007, EDX bit 8).
  Boolean CounterRunsAtConstantRate() const;
  static std::uint64_t ReadTimeStamp();
  void StartCycleSpan();
  void StopCycleSpan();
  Extended MeasureTickRate(Word seconds);
  const TCycleSpan& CycleSpan() const { return CycleSpan_; }

  // Uptime and duration text.
  double ComputeUptime(double& lastStart);
  static String FormatDuration(Boolean wholeSeconds, Boolean full, std::int64_t seconds, Boolean clock);

  // Registry helpers. The component's accessor exists while the snapshot
  // runs: its first step creates it, its last releases it.
  void CreateRegistryAccessor();
  void ReleaseRegistryAccessor();
  Boolean OpenRegKey(const String& path);
  static String FindKeyByValue(const String& startPath, const String& valueName, const String& wanted,
                               String& resultPath);
  platform::TRegistry* Registry() const { return Reg_.get(); }

 private:
  // What one FindKeyByValue shares with every depth of its search.
  struct TKeySearch {
    platform::TRegistry& Reg;  // the search accessor, rooted at HKEY_LOCAL_MACHINE
    const String& ValueName;
    const String& Wanted;
    String Result;                   // empty until a key matches
    std::vector<String> ValueNames;  // refilled for every key visited
  };
  static void SearchSubKeys(const String& parentPath, const std::vector<String>& names, TKeySearch& search);

 public:

  // Snapshot helpers.
  static String ReadFileVersion(const String& fileName);
  static String WideBytesToText(const platform::BYTE* buffer, int count);
  static Integer QuerySetupVersion(platform::DWORD& version, platform::DWORD& revision);
  static String ReadBiosString(platform::DWORD linearAddress);

  // Disk information; SelectDrive is the write accessor of dskSign.
  void EnumerateDrives();
  void SelectDrive(Char drive);
  static Boolean DiskInDrive(Char drive);

  // Host network address, the read accessor of cmpIPAddress.
  String QueryHostAddress() const;

  // The operating-system records of the last snapshot; the memory, system
  // and version properties are copies of their fields.
  const platform::MEMORYSTATUS& MemoryStatus() const { return MemoryStatus_; }
  const platform::SYSTEM_INFO& SystemInfo() const { return SystemInfo_; }
  const platform::OSVERSIONINFOA& VersionInfo() const { return VersionInfo_; }

 private:
  // The snapshot and its steps, in the order CollectSystemInfo runs them.
  void CollectSystemInfo();
  void CollectUptime();
  void CollectMemory();
  void CollectSystemInformation();
  void CollectVersion();
  void CollectUserName();
  void CollectComputerName();
  void CollectTimeZone();
  void CollectDisplay();
  void CollectMultimediaDevices();
  void CollectProcessorVendor();
  void CollectPrinter();
  void CollectDirectX();
  void CollectDatabaseEngineVersion();
  void CollectOdbcVersion();

  // The NT family's facts.
  void CollectNtFamilyFacts();
  void CollectNtRegistration();
  void CollectNtSoundAdapter();
  void CollectNtBios();
  void CollectNtBiosName();
  void CollectNtSystemBiosVersion();
  void CollectNtBiosDate();
  void CollectNtVideoBios();
  void CollectNtVideoAdapter();
  void CollectNtNetworkAdapter();
  void CollectNtDirectX();

  // The 95/98 family's facts.
  void Collect9xFamilyFacts();
  void Collect9xRegistration();
  void Collect9xSoundAdapter();
  void Collect9xBios();
  void Collect9xVideoAdapter();
  void Collect9xVideoDriver();
  void Collect9xVideoInfo();
  void Collect9xMonitor();
  void Collect9xNetworkAdapter();
  void Collect9xDirectX();

#define BRISEL_DECLARE_FIELD(name, type, ...) type name##_{};
#define BRISEL_NO_FIELD(name, type, reader)
  BRISEL_PUBLISHED_PROPERTIES(BRISEL_DECLARE_FIELD, BRISEL_NO_FIELD, BRISEL_DECLARE_FIELD)
#undef BRISEL_DECLARE_FIELD
#undef BRISEL_NO_FIELD

  platform::MEMORYSTATUS MemoryStatus_{};
  platform::SYSTEM_INFO SystemInfo_{};
  platform::OSVERSIONINFOA VersionInfo_{};
  TCycleSpan CycleSpan_;
  std::unique_ptr<platform::TRegistry> Reg_;
};

// Module-wide cache of the DirectX setup library, shared by every instance.
extern platform::HMODULE SetupModuleHandle;
extern platform::FARPROC SetupGetVersionEntry;

}  // namespace sysinfo
