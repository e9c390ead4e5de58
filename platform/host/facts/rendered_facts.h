// The facts the host services rendered into their last answers, service by
// service: what the report of sources and the report's further facts read
// after a snapshot, from the services that answered it. A service that
// was not asked, or that is no host service (a scripted one), has rendered
// nothing.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/host/facts/fact.h"
#include "platform/host/facts/firmware_facts.h"
#include "platform/host/facts/kernel_release.h"
#include "platform/host/facts/memory_facts.h"
#include "platform/host/facts/screen_mode.h"

namespace platform::host {

struct RenderedFacts {
  // The system service: its last memory status, version and system
  // information (the lowest address a program may map, the end of user
  // space).
  std::optional<MemoryFacts> memory;
  std::optional<Fact<KernelVersion>> kernelVersion;
  std::optional<Fact<std::uint64_t>> lowestAddress;
  std::optional<Fact<std::uint64_t>> userSpaceEnd;
  // The registry's firmware area (SystemBiosVersion, SystemBiosDate).
  std::optional<FirmwareFacts> firmware;
  // The account service's last user name.
  std::optional<Fact<std::string>> userName;
  // The display service's last screen, from the X server.
  std::optional<Fact<ScreenMode>> screen;
};

}  // namespace platform::host
