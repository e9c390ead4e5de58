#include "platform/host/printers/cups_spooler.h"
#include <string>

#include "platform/host/facts/source_notes.h"

#include "platform/host/printers/device_uri.h"

namespace platform::host {

const CupsAnswer& CupsSpooler::Answer() {
  std::call_once(asked_, [this] {
    answer_ = source_.Ask();
    if (!answer_.reached)
      NoteMissing("EnumPrintersA", "no CUPS server answers");
    else if (answer_.queues.empty())
      NoteMissing("EnumPrintersA", "the CUPS server knows no print queue");
    else
      NoteSource("EnumPrintersA", "CUPS: " + std::to_string(answer_.queues.size()) + " queues");
    if (answer_.reached && !answer_.defaultQueue.empty())
      NoteSource("GetDefaultPrinterA", "CUPS: the default destination " + answer_.defaultQueue);
    else if (answer_.reached)
      NoteMissing("GetDefaultPrinterA", "CUPS names no default destination");
  });
  return answer_;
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
