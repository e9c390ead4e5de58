// A whole scripted machine. Constructing one installs it as the current
// machine; destroying it puts the previous machine back. Tests set the
// public members of its services to describe the machine they need.
#pragma once

#include "platform/fake/fake_devices.h"
#include "platform/fake/fake_drives.h"
#include "platform/fake/fake_firmware.h"
#include "platform/fake/fake_kernel.h"
#include "platform/fake/fake_local_clock.h"
#include "platform/fake/fake_modules.h"
#include "platform/fake/fake_power.h"
#include "platform/fake/fake_processor.h"
#include "platform/fake/fake_regional.h"
#include "platform/fake/fake_registry.h"
#include "platform/fake/fake_sockets.h"
#include "platform/fake/fake_system.h"
#include "platform/fake/fake_version.h"
#include "platform/machine.h"

namespace platform::fake {

class FakeMachine {
 public:
  FakeMachine();
  FakeMachine(const FakeMachine&) = delete;
  FakeMachine& operator=(const FakeMachine&) = delete;

  FakeKernel kernel;
  FakeProcessor processor{kernel};
  FakeRegionalSettings regional;
  FakeLocalClock clock;
  FakeRegistryServices registry;
  FakeVersionResources version;
  FakeModuleLoader modules;
  FakeFirmwareMemory firmware;
  FakeDriveServices drives;
  FakeSocketServices sockets;
  FakeSystemServices system;
  FakeAccountServices accounts;
  FakeDisplayServices display;
  FakeMultimediaServices multimedia;
  FakePrintSpooler spooler;
  FakePowerServices power{kernel, processor};

 private:
  Machine services_;
  ScopedMachine installed_;
};

}  // namespace platform::fake
