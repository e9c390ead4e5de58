// What this machine's own services rendered, for the report.
#include "platform/host/facts/failure_log.h"
#include "platform/host/machine/machine_answers.h"
#include "platform/host/machine/rooted_host_machine.h"
#include "platform/host/printers/cups_spooler.h"
#include "platform/host/registry/host_registry_view.h"
#include "platform/host/system/system_reader.h"

namespace platform::host {

RenderedFacts HostRenderedFacts() {
  RenderedFacts facts;
  HostSystemReader().AddRenderedTo(facts);
  HostRegistryViewOfThisMachine().AddRenderedTo(facts);
  HostCupsSpooler().AddRenderedTo(facts);
  AddRenderedAnswers(HostMachine(), facts.answers);
  facts.failures = ThisMachineFailures().Entries();
  return facts;
}

}  // namespace platform::host
