// The print spooler over a CUPS server: its queues are the printers, its
// default destination the default printer.
#pragma once

#include <mutex>
#include <optional>
#include <vector>

#include "platform/host/facts/rendered_facts.h"

#include "platform/host/printers/cups_source.h"
#include "platform/spooler.h"

namespace platform::host {

class CupsSpooler final : public PrintSpooler {
 public:
  explicit CupsSpooler(const CupsSource& source) : source_(source) {}

  // The queues in the server's order; their port is the device URI without
  // user information (empty where it cannot be made safe). False, with the
  // list empty, when no server answers.
  BOOL EnumPrintersA(std::vector<PRINTER_INFO>& printers) override;
  // The default destination's queue, with no port, as on the NT family.
  // False when no server answers or it names no default.
  BOOL GetDefaultPrinterA(DEFAULT_PRINTER& printer) override;

  // The printers as rendered from the server's answer; nothing before the
  // first call.
  std::optional<PrinterFacts> Rendered() const;

 private:
  // The server is asked once, on first use: both calls read that answer.
  const CupsAnswer& Answer();

  const CupsSource& source_;
  std::once_flag asked_;
  CupsAnswer answer_;
  mutable std::mutex renderedMutex_;
  std::optional<PrinterFacts> rendered_;  // set once, with the answer
};

// This machine's spooler, the one HostSpooler() answers with.
CupsSpooler& HostCupsSpooler();

}  // namespace platform::host
