// The print spooler: the printers installed and the system's default
// printer, as the runtime library's printer list reads them.
#pragma once

#include <string>
#include <vector>

#include "platform/machine.h"
#include "platform/win32_types.h"

namespace platform {

struct PRINTER_INFO {
  std::string pPrinterName;
  // The ports the printer prints to, separated by commas ("LPT1:,FILE:");
  // the 95/98 family lists a printer once per port.
  std::string pPortName;
};

struct DEFAULT_PRINTER {
  std::string pPrinterName;
  // The default's port on the 95/98 family, where the default is a printer
  // on one port; empty on the NT family.
  std::string pPortName;
};

class PrintSpooler {
 public:
  virtual ~PrintSpooler() = default;

  // The installed printers in the spooler's order. False, with the list
  // empty, when the spooler cannot be asked.
  virtual BOOL EnumPrintersA(std::vector<PRINTER_INFO>& printers) = 0;
  // The default printer the system names. False when it names none.
  virtual BOOL GetDefaultPrinterA(DEFAULT_PRINTER& printer) = 0;
};

inline PrintSpooler& Spooler() { return *CurrentMachine().spooler; }

inline BOOL EnumPrintersA(std::vector<PRINTER_INFO>& printers) { return Spooler().EnumPrintersA(printers); }
inline BOOL GetDefaultPrinterA(DEFAULT_PRINTER& printer) { return Spooler().GetDefaultPrinterA(printer); }

}  // namespace platform
