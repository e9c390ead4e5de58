#include "platform/fake/fake_machine.h"

namespace platform::fake {

FakeMachine::FakeMachine()
    : services_{
          .kernel = &kernel,
          .processor = &processor,
          .regional = &regional,
          .clock = &clock,
          .registry = &registry,
          .version = &version,
          .modules = &modules,
          .firmware = &firmware,
          .drives = &drives,
          .sockets = &sockets,
          .system = &system,
          .accounts = &accounts,
          .display = &display,
          .multimedia = &multimedia,
          .spooler = &spooler,
          .power = &power,
      },
      installed_(services_) {}

}  // namespace platform::fake
