// The system BIOS as the firmware's DMI tables describe it
// (/sys/class/dmi/id), in the platform's forms:
// - "SystemBiosVersion", a list of texts as the platform keeps it: one
//   entry, "<vendor> - <version>" (the version alone where no vendor is
//   given), the shape of the platform's first entry.
// - "SystemBiosDate", text, "MM/DD/YY" from DMI's "MM/DD/YYYY".
// "Identifier" names the machine's bus type on the platform ("AT/AT
// COMPATIBLE"); Linux names none, so it is absent, as are the video BIOS's
// version and date, which Linux does not read from the adapter's ROM.
#include "platform/host/facts/fact_text.h"
#include "platform/host/registry/registry_areas.h"

namespace platform::host {
namespace {

bool Digits(std::string_view text) {
  for (const char c : text)
    if (c < '0' || c > '9') return false;
  return true;
}

}  // namespace

std::optional<std::string> ShortBiosDate(std::string_view dmiDate) {
  if (dmiDate.size() != 10 || dmiDate[2] != '/' || dmiDate[5] != '/') return std::nullopt;
  const auto month = dmiDate.substr(0, 2);
  const auto day = dmiDate.substr(3, 2);
  const auto year = dmiDate.substr(6, 4);
  if (!Digits(month) || !Digits(day) || !Digits(year)) return std::nullopt;
  return std::string(month) + "/" + std::string(day) + "/" + std::string(year.substr(2));
}

void AddFirmwareKeys(engine::RegistryTree& tree, const SourceRoot& root) {
  constexpr std::string_view kVendor = "/sys/class/dmi/id/bios_vendor";
  constexpr std::string_view kVersion = "/sys/class/dmi/id/bios_version";
  constexpr std::string_view kDate = "/sys/class/dmi/id/bios_date";
  const auto vendor = PlainText(root.ReadLine(kVendor));
  const auto version = PlainText(root.ReadLine(kVersion));
  const auto dateText = PlainText(root.ReadLine(kDate));
  const auto date = dateText ? ShortBiosDate(*dateText) : std::nullopt;
  if (version)
    NoteValue(reg::kSystemKey, reg::kSystemBiosVersion, std::string(kVendor) + " and " + std::string(kVersion));
  else
    NoteNoValue(reg::kSystemKey, reg::kSystemBiosVersion, root.WhyUnread(kVersion));
  if (date)
    NoteValue(reg::kSystemKey, reg::kSystemBiosDate, std::string(kDate));
  else
    NoteNoValue(reg::kSystemKey, reg::kSystemBiosDate,
                dateText ? std::string(kDate) + " holds \"" + *dateText + "\", no MM/DD/YYYY date" : root.WhyUnread(kDate));
  if (!version && !date) return;
  auto& key = tree.AddKey(reg::kSystemKey);
  if (version) key.SetMultiText(reg::kSystemBiosVersion, {vendor ? *vendor + " - " + *version : *version});
  if (date) key.SetText(reg::kSystemBiosDate, *date);
}

}  // namespace platform::host
