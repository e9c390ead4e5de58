// TRegistry: the form library's registry accessor over the registry calls.
#pragma once

namespace platform {

class TRegistry {};

}  // namespace platform
