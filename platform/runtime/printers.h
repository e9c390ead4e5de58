// The runtime library's printer list: one entry a printer, and the current
// printer, which is the system's default until the process selects another.
//
// An entry is the printer's name on the NT family. On the 95/98 family it is
// "%s on %s" with the printer's name and one of its ports, and a printer on
// several ports has one entry per port. The family is the one the system's
// version names.
#pragma once

#include <string>
#include <vector>

namespace platform {

class TPrinter {
 public:
  // The entries, read from the spooler on first use and kept.
  const std::vector<std::string>& Printers();
  // The index of the current printer: the one selected, else the system's
  // default; -1 when none is current (no default is named, or it is not in
  // the list).
  int PrinterIndex();
  // Selects an entry; -1 goes back to the system's default.
  void SetPrinterIndex(int index);
  // Forgets the entries and the selection; the next use reads them again.
  void Refresh();

 private:
  void Load();

  bool loaded_ = false;
  unsigned long machine_ = 0;  // the machine the entries were read from
  std::vector<std::string> entries_;
  int defaultIndex_ = -1;
  int selected_ = -1;
};

// The process's printer object.
TPrinter& Printer();

}  // namespace platform
