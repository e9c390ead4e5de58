// The account the process acts for.
#pragma once

#include <string>

#include "platform/host/facts/fact.h"

namespace platform::host {

// The name of the effective user as the user database gives it (what
// `id -un` prints); missing, and why, when the user has no entry, the
// database cannot be read or the name holds a control character.
Fact<std::string> EffectiveUserName();

// Whether the user database answers for the effective user within its
// limit (library_deadline.h), with an entry or without; false once a look-up
// of it has been abandoned.
bool UserDatabaseAnswers();

}  // namespace platform::host
