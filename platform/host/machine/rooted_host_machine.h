// The host machine: the host's services over the machine whose files lie
// below a source root, with what no file holds taken from the caller (a
// recorded tree of another machine in a test), and what this machine's own
// services rendered.
#pragma once

#include <functional>
#include <memory>

#include "platform/host/drives/drive_services.h"
#include "platform/host/facts/direct_facts.h"
#include "platform/host/facts/rendered_facts.h"
#include "platform/host/facts/source_root.h"
#include "platform/host/facts/alsa_facts.h"
#include "platform/host/facts/printer_facts.h"
#include "platform/accounts.h"
#include "platform/display.h"
#include "platform/firmware.h"
#include "platform/kernel.h"
#include "platform/local_clock.h"
#include "platform/machine.h"
#include "platform/modules.h"
#include "platform/processor.h"
#include "platform/regional.h"
#include "platform/sockets.h"

namespace platform {
namespace host {

// What no file of a machine holds: the services that ask the kernel, the
// processor, the C library, the X server or the sockets library directly,
// and what the host's sound and print libraries answer. A machine below a
// source root takes these from its caller; on this machine they are the
// host's own.
struct DirectSources {
  KernelServices* kernel = nullptr;
  ProcessorInstructions* processor = nullptr;  // CPUID, RDTSC; also the processor key
  RegionalSettings* regional = nullptr;
  LocalClock* clock = nullptr;
  ModuleLoader* modules = nullptr;
  FirmwareMemory* firmware = nullptr;
  SocketServices* sockets = nullptr;
  AccountServices* accounts = nullptr;  // the user database through the C library
  DisplayServices* display = nullptr;   // the X server
  std::function<DirectFacts()> ask;     // uname, the processor set, the page size
  const AlsaSource* sound = nullptr;    // the ALSA cards
  const CupsSource* printers = nullptr;  // the CUPS server
  VolumeStatistics statistics;          // statvfs of a mount point; empty: statvfs below the root
};

// The host's services over the machine whose files lie below `root`: the
// system facts, the registry areas, the drives, the files' version
// resources and the processors' power information are read there, through the same code as on this machine; the
// rest comes from `direct`, every one of which must be given.
class RootedHostMachine {
 public:
  RootedHostMachine(SourceRoot root, DirectSources direct);
  ~RootedHostMachine();
  RootedHostMachine(const RootedHostMachine&) = delete;
  RootedHostMachine& operator=(const RootedHostMachine&) = delete;

  Machine& Services() { return machine_; }
  // What the services below the root rendered into their last answers.
  RenderedFacts Rendered() const;

 private:
  struct Parts;
  std::unique_ptr<Parts> parts_;
  Machine machine_;
};

// What this machine's own services (HostMachine) rendered into their last
// answers.
RenderedFacts HostRenderedFacts();

}  // namespace host
}  // namespace platform
