#include "platform/host/facts/firmware_facts.h"

#include <algorithm>
#include <string_view>

#include "platform/host/facts/fact_text.h"

namespace platform::host {
namespace {

constexpr std::string_view kVendor = "/sys/class/dmi/id/bios_vendor";
constexpr std::string_view kVersion = "/sys/class/dmi/id/bios_version";
constexpr std::string_view kDate = "/sys/class/dmi/id/bios_date";

Fact<std::string> PlainLineOf(const SourceRoot& root, std::string_view path) {
  auto text = PlainText(root.ReadLine(path));
  return text ? Fact<std::string>::Found(std::move(*text), std::string(path))
              : Fact<std::string>::Missing(root.WhyUnread(path));
}

}  // namespace

bool IsDmiDate(std::string_view text) {
  const auto digit = [&](std::size_t i) { return text[i] >= '0' && text[i] <= '9'; };
  if (text.size() != 10 || text[2] != '/' || text[5] != '/') return false;
  for (const std::size_t i : {0, 1, 3, 4, 6, 7, 8, 9})
    if (!digit(i)) return false;
  return true;
}

FirmwareFacts ReadFirmwareFacts(const SourceRoot& root) {
  FirmwareFacts facts;
  facts.biosVendor = PlainLineOf(root, kVendor);
  facts.biosVersion = PlainLineOf(root, kVersion);
  facts.biosDate = PlainLineOf(root, kDate);
  if (facts.biosDate.value && !IsDmiDate(*facts.biosDate.value))
    facts.biosDate =
        Fact<std::string>::Missing(std::string(kDate) + " holds \"" + *facts.biosDate.value + "\", no MM/DD/YYYY date");
  return facts;
}

}  // namespace platform::host
