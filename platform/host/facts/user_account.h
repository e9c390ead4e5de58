// The account the process acts for.
#pragma once

#include <optional>
#include <string>

namespace platform::host {

// The name of the effective user as the user database gives it (what
// `id -un` prints); nothing when the user has no entry or the database
// cannot be read.
std::optional<std::string> EffectiveUserName();

}  // namespace platform::host
