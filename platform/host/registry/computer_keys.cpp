// The computer's name and its time zone.
//
// - Name: the kernel's host name (/proc/sys/kernel/hostname), as it holds
//   it. The kernel's "(none)" means that no name was ever set: the value is
//   absent, the key is not.
// - Zone: /etc/timezone, where the system keeps the zone's name (Debian and
//   its derivatives), else the zone that the /etc/localtime link points to
//   below zoneinfo/. A /etc/localtime that is a copy of a zone file names no
//   zone: absent. The name is the zone database's ("Europe/Berlin"), the
//   only name Linux has for it.
#include "platform/host/facts/fact_text.h"
#include "platform/host/registry/registry_areas.h"

namespace platform::host {

std::optional<std::string> ZoneOfLinkTarget(std::string_view target) {
  constexpr std::string_view kZoneFolder = "zoneinfo/";
  const auto at = target.rfind(kZoneFolder);
  if (at == std::string_view::npos) return std::nullopt;
  std::string_view zone = target.substr(at + kZoneFolder.size());
  for (std::string_view variant : {"posix/", "right/"})
    if (zone.starts_with(variant)) zone.remove_prefix(variant.size());
  if (zone.empty() || zone.back() == '/') return std::nullopt;
  return PlainText(std::string(zone));
}

void AddComputerNameKeys(engine::RegistryTree& tree, const SourceRoot& root) {
  // The key is always there, as on the platform; without a usable name in
  // it, the snapshot asks the name call, which answers from uname.
  auto& key = tree.AddKey(reg::kComputerNameKey);
  const auto name = PlainText(root.ReadLine("/proc/sys/kernel/hostname"));
  if (name && *name != "(none)") key.SetText(reg::kComputerName, *name);
  if (name && *name != "(none)")
    NoteValue(reg::kComputerNameKey, reg::kComputerName, "/proc/sys/kernel/hostname");
  else
    NoteNoValue(reg::kComputerNameKey, reg::kComputerName,
                name ? "/proc/sys/kernel/hostname holds no name" : root.WhyUnread("/proc/sys/kernel/hostname"));
}

void AddTimeZoneKeys(engine::RegistryTree& tree, const SourceRoot& root) {
  auto zone = PlainText(root.ReadLine("/etc/timezone"));
  std::string source = "/etc/timezone";
  if (!zone) {
    const auto target = root.ReadLink("/etc/localtime");
    if (target) zone = ZoneOfLinkTarget(*target);
    source = "the /etc/localtime link";
  }
  if (!zone) {
    NoteNoValue(reg::kTimeZoneKey, reg::kStandardName,
                root.WhyUnread("/etc/timezone") + ", and /etc/localtime is no link into a zone folder");
    return;
  }
  NoteValue(reg::kTimeZoneKey, reg::kStandardName, source);
  tree.AddKey(reg::kTimeZoneKey).SetText(reg::kStandardName, *zone);
}

}  // namespace platform::host
