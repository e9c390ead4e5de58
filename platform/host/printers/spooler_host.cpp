// The printers of this machine. Not yet wired to its source: it answers as
// a machine without printers.
#include "platform/host/host_services.h"

namespace platform {
namespace {

class HostPrintSpooler final : public PrintSpooler {
 public:
  BOOL EnumPrintersA(std::vector<PRINTER_INFO>& printers) override {
    printers.clear();
    return 1;
  }
  BOOL GetDefaultPrinterA(DEFAULT_PRINTER&) override { return 0; }
};

}  // namespace

PrintSpooler& HostSpooler() {
  static HostPrintSpooler services;
  return services;
}

}  // namespace platform
