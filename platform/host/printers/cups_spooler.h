// The print spooler over a CUPS server's printers as the fact layer reads
// them: the queues are the printers, the default destination the default
// printer.
#pragma once

#include <mutex>
#include <optional>
#include <vector>

#include "platform/host/facts/printer_facts.h"
#include "platform/host/facts/rendered_facts.h"
#include "platform/spooler.h"

namespace platform::host {

class CupsSpooler final : public PrintSpooler {
 public:
  explicit CupsSpooler(const CupsSource& source) : source_(source) {}

  // The queues in the server's order; their port is the device URI as the
  // record keeps it, with commas percent-encoded (ports are listed
  // separated by commas). False, with the list empty, when no server
  // answers.
  BOOL EnumPrintersA(std::vector<PRINTER_INFO>& printers) override;
  // The default destination's queue, with no port, as on the NT family.
  // False when no server answers or it names no default.
  BOOL GetDefaultPrinterA(DEFAULT_PRINTER& printer) override;

  // The printers the answers were rendered from, and the origin of the
  // printer name the snapshot publishes; nothing before the first call.
  void AddRenderedTo(RenderedFacts& facts) const;

 private:
  // The server is asked once, on first use: both calls read that record.
  const PrinterFacts& Facts();

  const CupsSource& source_;
  std::once_flag asked_;
  PrinterFacts facts_;
  mutable std::mutex renderedMutex_;
  bool rendered_ = false;  // set once, with the record
  AnswerOrigin printerName_;
};

// This machine's spooler, the one HostSpooler() answers with.
CupsSpooler& HostCupsSpooler();

}  // namespace platform::host
