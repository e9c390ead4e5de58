// A printer's device URI as a port name that may leave this layer.
#pragma once

#include <string>
#include <string_view>

namespace platform::host {

// The URI without its user information ("ipp://user:secret@host/ipp" gives
// "ipp://host/ipp"), with commas percent-encoded, since ports are listed
// separated by commas. Empty text when an '@' is still left after that:
// credentials in a form not recognised never pass.
std::string PortOfDeviceUri(std::string_view uri);

}  // namespace platform::host
