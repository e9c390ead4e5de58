#include "platform/host/printers/cups_spooler.h"
#include <string>

#include "platform/host/printers/device_uri.h"

namespace platform::host {

const CupsAnswer& CupsSpooler::Answer() {
  std::call_once(asked_, [this] {
    answer_ = source_.Ask();
    PrinterFacts facts;
    const std::size_t count = answer_.queues.size();
    if (!answer_.reached)
      facts.queues = Fact<std::size_t>::Missing("no CUPS server answers");
    else if (count == 0)
      facts.queues = Fact<std::size_t>::Missing("the CUPS server knows no print queue");
    else
      facts.queues = Fact<std::size_t>::Found(count, "CUPS: " + std::to_string(count) + " queues");
    if (answer_.reached && !answer_.defaultQueue.empty())
      facts.defaultQueue =
          Fact<std::string>::Found(answer_.defaultQueue, "CUPS: the default destination " + answer_.defaultQueue);
    else if (answer_.reached)
      facts.defaultQueue = Fact<std::string>::Missing("CUPS names no default destination");
    facts.server = answer_.server;
    const std::lock_guard lock(renderedMutex_);
    rendered_ = std::move(facts);
  });
  return answer_;
}

std::optional<PrinterFacts> CupsSpooler::Rendered() const {
  const std::lock_guard lock(renderedMutex_);
  return rendered_;
}

BOOL CupsSpooler::EnumPrintersA(std::vector<PRINTER_INFO>& printers) {
  printers.clear();
  const CupsAnswer& answer = Answer();
  if (!answer.reached) return 0;
  for (const CupsQueue& queue : answer.queues) {
    if (queue.name.empty()) continue;
    printers.push_back({.pPrinterName = queue.name, .pPortName = PortOfDeviceUri(queue.deviceUri)});
  }
  return 1;
}

BOOL CupsSpooler::GetDefaultPrinterA(DEFAULT_PRINTER& printer) {
  const CupsAnswer& answer = Answer();
  if (!answer.reached || answer.defaultQueue.empty()) return 0;
  printer = {.pPrinterName = answer.defaultQueue, .pPortName = {}};
  return 1;
}

}  // namespace platform::host
