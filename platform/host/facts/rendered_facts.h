// The facts the host services rendered into their last answers, service by
// service: what the report of sources and the report's further facts read
// after a snapshot, from the services that answered it. A service that
// was not asked, or that is no host service (a scripted one), has rendered
// nothing.
#pragma once

#include <optional>

#include "platform/host/facts/firmware_facts.h"
#include "platform/host/facts/memory_facts.h"

namespace platform::host {

struct RenderedFacts {
  // The last memory status of the system service.
  std::optional<MemoryFacts> memory;
  // The registry's firmware area (SystemBiosVersion, SystemBiosDate).
  std::optional<FirmwareFacts> firmware;
};

}  // namespace platform::host
