// The print spooler over a CUPS server's printers as the fact layer reads
// them: the queues are the printers, the default destination the default
// printer. Asking the server renders the origin of the printer name the
// snapshot publishes.
#pragma once

#include <atomic>
#include <mutex>
#include <vector>

#include "platform/host/facts/printer_facts.h"
#include "platform/host/facts/rendered_answers.h"
#include "platform/host/facts/rendered_facts.h"
#include "platform/spooler.h"

namespace platform::host {

class CupsSpooler final : public PrintSpooler, public AnsweringService {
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

  // The printers the answers were rendered from; nothing before the first
  // call.
  void AddRenderedTo(RenderedFacts& facts) const;

 private:
  // The server is asked once, on first use: both calls read that record.
  const PrinterFacts& Facts();

  const CupsSource& source_;
  std::once_flag asked_;
  PrinterFacts facts_;  // set once, and published by read_
  std::atomic<bool> read_ = false;
};

// This machine's spooler, the one HostSpooler() answers with.
CupsSpooler& HostCupsSpooler();

}  // namespace platform::host
