#include "platform/runtime/printers.h"

#include <string_view>

#include "platform/runtime/format.h"
#include "platform/spooler.h"
#include "platform/system.h"

namespace platform {
namespace {

bool IsNtFamily() {
  OSVERSIONINFOA version{};
  version.dwOSVersionInfoSize = sizeof version;
  return GetVersionExA(&version) && version.dwPlatformId == VER_PLATFORM_WIN32_NT;
}

// The ports of a printer, in the order the spooler lists them; blanks around
// a port are not part of it.
std::vector<std::string> PortsOf(std::string_view list) {
  std::vector<std::string> ports;
  while (!list.empty()) {
    const auto comma = list.find(',');
    std::string_view port = list.substr(0, comma);
    while (!port.empty() && port.front() == ' ') port.remove_prefix(1);
    while (!port.empty() && port.back() == ' ') port.remove_suffix(1);
    if (!port.empty()) ports.emplace_back(port);
    if (comma == std::string_view::npos) break;
    list.remove_prefix(comma + 1);
  }
  return ports;
}

}  // namespace

void TPrinter::Load() {
  // A list read from another machine (a test's, or the host before a test
  // installed its own) is not this machine's.
  if (loaded_ && machine_ == MachineGeneration()) return;
  entries_.clear();
  defaultIndex_ = -1;
  selected_ = -1;
  loaded_ = true;
  machine_ = MachineGeneration();

  std::vector<PRINTER_INFO> printers;
  if (!EnumPrintersA(printers)) printers.clear();
  DEFAULT_PRINTER current;
  const bool hasDefault = GetDefaultPrinterA(current) != 0 && !current.pPrinterName.empty();

  const bool nt = IsNtFamily();
  for (const PRINTER_INFO& printer : printers) {
    if (nt) {
      if (hasDefault && defaultIndex_ < 0 && printer.pPrinterName == current.pPrinterName)
        defaultIndex_ = static_cast<int>(entries_.size());
      entries_.push_back(printer.pPrinterName);
      continue;
    }
    for (const std::string& port : PortsOf(printer.pPortName)) {
      // The default is a printer on one port; a default named without one
      // is the printer's first entry.
      if (hasDefault && defaultIndex_ < 0 && printer.pPrinterName == current.pPrinterName &&
          (current.pPortName.empty() || current.pPortName == port))
        defaultIndex_ = static_cast<int>(entries_.size());
      entries_.push_back(Format("%s on %s", {printer.pPrinterName, port}));
    }
  }
}

const std::vector<std::string>& TPrinter::Printers() {
  Load();
  return entries_;
}

int TPrinter::PrinterIndex() {
  Load();
  return selected_ >= 0 ? selected_ : defaultIndex_;
}

void TPrinter::SetPrinterIndex(int index) {
  Load();
  selected_ = index >= 0 && index < static_cast<int>(entries_.size()) ? index : -1;
}

void TPrinter::Refresh() { loaded_ = false; }

TPrinter& Printer() {
  static TPrinter printer;
  return printer;
}

}  // namespace platform
