#include "platform/host/host_path.h"

#include <algorithm>

namespace platform::host {

std::optional<std::string> HostPathOf(std::string_view path) {
  std::string converted(path);
  std::replace(converted.begin(), converted.end(), '\\', '/');
  if (converted.starts_with("//")) return std::nullopt;

  const bool hasDrive = converted.size() >= 2 && converted[1] == ':' &&
                        ((converted[0] >= 'A' && converted[0] <= 'Z') || (converted[0] >= 'a' && converted[0] <= 'z'));
  if (!hasDrive) return converted;
  if (converted[0] != 'C' && converted[0] != 'c') return std::nullopt;
  // "C:", "C:\" and "C:BDE" all start at the root of drive C.
  std::string rest = converted.substr(2);
  return rest.starts_with('/') ? rest : "/" + rest;
}

}  // namespace platform::host
