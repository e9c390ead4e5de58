#include "platform/host/facts/device_uri.h"

#include "platform/host/facts/fact_text.h"

namespace platform::host {
namespace {

// The URI without the user information of its authority, which runs from
// "://" up to the path, query or fragment and ends its user information at
// its last '@'.
std::string WithoutUserInformation(std::string_view uri) {
  const auto scheme = uri.find("://");
  if (scheme == std::string_view::npos) return std::string(uri);
  const auto start = scheme + 3;
  const auto end = uri.find_first_of("/?#", start);
  const auto at = uri.substr(start, end == std::string_view::npos ? end : end - start).rfind('@');
  if (at == std::string_view::npos) return std::string(uri);
  std::string stripped(uri.substr(0, start));
  stripped += uri.substr(start + at + 1);
  return stripped;
}

}  // namespace

std::string DeviceUriWithoutCredentials(std::string_view uri) {
  if (!IsPlainText(uri)) return {};  // a URI holds no control character
  std::string stripped = WithoutUserInformation(uri);
  if (stripped.find('@') != std::string::npos) return {};
  return stripped;
}

}  // namespace platform::host
