// A printer's device URI as it may leave the fact layer: without the
// credentials a URI may carry.
#pragma once

#include <string>
#include <string_view>

namespace platform::host {

// The URI without its user information ("ipp://user:secret@host/ipp" gives
// "ipp://host/ipp"). Empty text when an '@' is still left after that, or
// the URI holds a control character: credentials in a form not recognised
// never pass.
std::string DeviceUriWithoutCredentials(std::string_view uri);

}  // namespace platform::host
