// The system BIOS as the firmware's DMI tables describe it, read from
// /sys/class/dmi/id below a source root. A machine without DMI (most
// virtual machines without SMBIOS, containers) has none of it.
#pragma once

#include <string>
#include <string_view>

#include "platform/host/facts/fact.h"
#include "platform/host/facts/source_root.h"

namespace platform::host {

struct FirmwareFacts {
  Fact<std::string> biosVendor;   // bios_vendor, "LENOVO"
  Fact<std::string> biosVersion;  // bios_version, "N3AET75W (1.40 )"
  Fact<std::string> biosDate;     // bios_date, "07/12/2023": only in DMI's MM/DD/YYYY form
};

// Whether a text is a date in DMI's form, MM/DD/YYYY, in digits.
bool IsDmiDate(std::string_view text);

// Each text only when it is one plain line (fact_text.h).
FirmwareFacts ReadFirmwareFacts(const SourceRoot& root);

}  // namespace platform::host
