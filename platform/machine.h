// The seam between the component and the operating system.
//
// Every platform service the component uses is reached through the machine
// that is current: by default the host (this Linux machine); a test installs a
// fake machine for its own duration. Each service is a small interface of its
// own, one per library of the platform, so a test can also replace a single one.
#pragma once

namespace platform {

class KernelServices;
class ProcessorInstructions;
class RegionalSettings;
class LocalClock;
class RegistryServices;
class VersionResources;
class ModuleLoader;
class FirmwareMemory;
class DriveServices;
class SocketServices;
class SystemServices;
class AccountServices;
class DisplayServices;
class MultimediaServices;
class PrintSpooler;
class PowerServices;

struct Machine {
  KernelServices* kernel = nullptr;          // processes, threads, sleep, counters
  ProcessorInstructions* processor = nullptr;  // CPUID and RDTSC
  RegionalSettings* regional = nullptr;      // decimal separator, date and time formats
  LocalClock* clock = nullptr;               // the current local date and time
  RegistryServices* registry = nullptr;      // the registry calls
  VersionResources* version = nullptr;       // file version information
  ModuleLoader* modules = nullptr;           // modules already loaded in the process
  FirmwareMemory* firmware = nullptr;        // the BIOS ROM area of the first megabyte
  DriveServices* drives = nullptr;           // drive type, free space, volume information
  SocketServices* sockets = nullptr;         // the sockets library
  SystemServices* system = nullptr;          // memory, system information, version, computer name
  AccountServices* accounts = nullptr;       // the user name
  DisplayServices* display = nullptr;        // the screen's device context and capabilities
  MultimediaServices* multimedia = nullptr;  // wave, MIDI, auxiliary and mixer devices
  PrintSpooler* spooler = nullptr;           // the printers and the default printer
  PowerServices* power = nullptr;            // the processors' clocks as power management sees them
};

// The machine the component talks to now.
Machine& CurrentMachine();

// The host machine, whatever is installed.
Machine& HostMachine();

// Changes whenever another machine becomes current, so that what was read
// from one machine and kept is not taken for another's.
unsigned long MachineGeneration();

// Installs `machine` as the current one for the lifetime of this object and
// puts the previous one back afterwards.
class ScopedMachine {
 public:
  explicit ScopedMachine(Machine& machine);
  ~ScopedMachine();
  ScopedMachine(const ScopedMachine&) = delete;
  ScopedMachine& operator=(const ScopedMachine&) = delete;

 private:
  Machine* previous_;
};

}  // namespace platform
