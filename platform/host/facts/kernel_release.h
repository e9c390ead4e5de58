// The version of the running kernel, from its release text.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/host/facts/fact.h"
#include "platform/win32_types.h"

namespace platform::host {

struct KernelVersion {
  DWORD major = 0;
  DWORD minor = 0;
  DWORD build = 0;  // the third number, the kernel's sublevel
};

// "6.1.0-18-amd64" gives 6, 1 and 0. A release without a third number
// ("6.8-rc1") is the first of its minor version, sublevel 0, as the kernel
// numbers its own versions. Nothing unless the text begins with two numbers
// joined by a dot, each fitting 32 bits.
std::optional<KernelVersion> ParseKernelRelease(std::string_view release);

// The version of uname's release as a fact: with the release it came from,
// or why it gives none.
Fact<KernelVersion> KernelVersionOf(const std::string& release);

}  // namespace platform::host
