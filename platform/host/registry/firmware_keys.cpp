// The system BIOS as the firmware's DMI tables describe it
// (facts/firmware_facts.h), in the platform's forms:
// - "SystemBiosVersion", a list of texts as the platform keeps it: one
//   entry, "<vendor> - <version>" (the version alone where no vendor is
//   given), the shape of the platform's first entry.
// - "SystemBiosDate", text, "MM/DD/YY" from DMI's "MM/DD/YYYY".
// "Identifier" names the machine's bus type on the platform ("AT/AT
// COMPATIBLE"); Linux names none, so it is absent, as are the video BIOS's
// version and date, which Linux does not read from the adapter's ROM.
#include "platform/host/registry/registry_areas.h"

namespace platform::host {

std::optional<std::string> ShortBiosDate(std::string_view dmiDate) {
  if (!IsDmiDate(dmiDate)) return std::nullopt;
  return std::string(dmiDate.substr(0, 6)) + std::string(dmiDate.substr(8, 2));
}

namespace {

// Where a value came from, as its fact tells, or why it is missing.
template <typename T>
void ValueOf(ValueOrigins& origins, std::string_view value, const Fact<T>& fact) {
  if (fact.Known())
    ValueFrom(origins, reg::kSystemKey, value, fact.origin);
  else
    ValueMissing(origins, reg::kSystemKey, value, fact.origin);
}

}  // namespace

void AddFirmwareKeys(engine::RegistryTree& tree, const FirmwareFacts& facts, ValueOrigins& origins) {
  // The list's one entry names the vendor, where DMI gives one.
  if (facts.biosVersion.Known() && facts.biosVendor.Known())
    ValueFrom(origins, reg::kSystemKey, reg::kSystemBiosVersion,
              facts.biosVendor.origin + " and " + facts.biosVersion.origin);
  else
    ValueOf(origins, reg::kSystemBiosVersion, facts.biosVersion);
  ValueOf(origins, reg::kSystemBiosDate, facts.biosDate);
  const auto& version = facts.biosVersion.value;
  const auto date = facts.biosDate.value ? ShortBiosDate(*facts.biosDate.value) : std::nullopt;
  if (!version && !date) return;
  auto& key = tree.AddKey(reg::kSystemKey);
  const auto& vendor = facts.biosVendor.value;
  if (version) key.SetMultiText(reg::kSystemBiosVersion, {vendor ? *vendor + " - " + *version : *version});
  if (date) key.SetText(reg::kSystemBiosDate, *date);
}

}  // namespace platform::host
