#include "platform/host/printers/cups_spooler.h"

#include <string>
#include <string_view>
#include <utility>

#include "platform/answer_places.h"

namespace platform::host {
namespace {

// A device URI as a port name: commas would split the spooler's list of a
// printer's ports.
std::string PortOf(std::string_view deviceUri) {
  std::string port;
  port.reserve(deviceUri.size());
  for (const char c : deviceUri) {
    if (c == ',')
      port += "%2C";
    else
      port += c;
  }
  return port;
}

// Where the printer name the snapshot publishes came from: the printer
// list makes the default destination current where the server names one,
// and shows the first queue where it names none.
AnswerOrigin PrinterNameOrigin(const PrinterFacts& facts) {
  const auto& server = facts.server;
  const bool asked = server && server->Known();
  if (!facts.queues.Known())
    return {AnswerKind::kMissing, facts.queues.origin + (asked    ? " on " + server->origin
                                                         : server ? ": " + server->origin
                                                                  : "")};
  const std::string on = asked ? " (CUPS on " + server->origin + ")" : "";
  if (facts.defaultQueue && facts.defaultQueue->Known()) return {AnswerKind::kSource, facts.defaultQueue->origin + on};
  return {AnswerKind::kSource, facts.queues.origin + "; none is the default, so the first is shown" + on};
}

}  // namespace

const PrinterFacts& CupsSpooler::Facts() {
  std::call_once(asked_, [this] {
    facts_ = ReadPrinterFacts(source_);
    AnswerOrigin printerName = PrinterNameOrigin(facts_);
    Render(answers::AnswerPlace(answers::kEnumPrinters, answers::kPrinterName), printerName.kind,
           std::move(printerName.text));
    read_.store(true, std::memory_order_release);
  });
  return facts_;
}

void CupsSpooler::AddRenderedTo(RenderedFacts& facts) const {
  if (read_.load(std::memory_order_acquire)) facts.printers = facts_;
}

BOOL CupsSpooler::EnumPrintersA(std::vector<PRINTER_INFO>& printers) {
  printers.clear();
  const PrinterFacts& facts = Facts();
  if (!facts.answered) return 0;
  if (!facts.queues.Known()) return 1;  // a server without queues
  for (const PrintQueue& queue : *facts.queues.value)
    printers.push_back({.pPrinterName = queue.name, .pPortName = PortOf(queue.deviceUri)});
  return 1;
}

BOOL CupsSpooler::GetDefaultPrinterA(DEFAULT_PRINTER& printer) {
  const PrinterFacts& facts = Facts();
  if (!facts.answered || !facts.defaultQueue || !facts.defaultQueue->Known()) return 0;
  printer = {.pPrinterName = *facts.defaultQueue->value, .pPortName = {}};
  return 1;
}

}  // namespace platform::host
