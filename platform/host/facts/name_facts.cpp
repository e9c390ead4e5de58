/*
 * Reads a host name and a time zone name below a source root, each returned as a fact with its
 * origin or the reason it is missing. Text counts as a name only once PlainText accepts it. The
 * localtime link is consulted only when /etc/timezone yields nothing.
 */
#include "platform/host/facts/name_facts.h"

#include "platform/host/facts/fact_text.h"

namespace platform::host {

std::optional<std::string> ZoneOfLinkTarget(std::string_view target) {
  constexpr std::string_view kZoneFolder = "zoneinfo/";
  const auto at = target.rfind(kZoneFolder);
  if (at == std::string_view::npos) return std::nullopt;
  std::string_view zone = target.substr(at + kZoneFolder.size());
  // "posix/Europe/Berlin" becomes "Europe/Berlin", while "posix/" alone leaves nothing and is
  // refused below.
  for (std::string_view variant : {"posix/", "right/"})
    if (zone.starts_with(variant)) zone.remove_prefix(variant.size());
  if (zone.empty() || zone.back() == '/') return std::nullopt;
  return PlainText(std::string(zone));
}

Fact<std::string> ReadHostName(const SourceRoot& root) {
  constexpr const char* kHostName = "/proc/sys/kernel/hostname";
  auto name = PlainText(root.ReadLine(kHostName));
  if (name && *name != "(none)") return Fact<std::string>::Found(std::move(*name), kHostName);
  // A name still present here can only be "(none)"; otherwise the line was unreadable or not
  // plain, and WhyUnread supplies the reason.
  return Fact<std::string>::Missing(name ? std::string(kHostName) + " holds no name" : root.WhyUnread(kHostName));
}

Fact<std::string> ReadTimeZoneName(const SourceRoot& root) {
  if (auto zone = PlainText(root.ReadLine("/etc/timezone")))
    return Fact<std::string>::Found(std::move(*zone), "/etc/timezone");
  const auto target = root.ReadLink("/etc/localtime");
  if (auto zone = target ? ZoneOfLinkTarget(*target) : std::nullopt)
    return Fact<std::string>::Found(std::move(*zone), "the /etc/localtime link");
  return Fact<std::string>::Missing(root.WhyUnread("/etc/timezone") +
                                    ", and /etc/localtime is no link into a zone folder");
}

}  // namespace platform::host
