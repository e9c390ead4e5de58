// The current printer's entry in the runtime library's printer list.
#include "platform/runtime/printers.h"
#include "sysinfo/brisel_sys_info.h"

namespace sysinfo {

void TBriselSysInfo::CollectPrinter() {
  prnName_.clear();
  const auto& entries = platform::Printer().Printers();
  if (entries.empty()) return;
  // Without a current printer (no default, or one not in the list) the
  // first entry stands in.
  const int index = platform::Printer().PrinterIndex();
  const bool current = index >= 0 && static_cast<std::size_t>(index) < entries.size();
  prnName_ = entries[current ? static_cast<std::size_t>(index) : 0];
}

}  // namespace sysinfo
