#include "platform/host/facts/kernel_release.h"

#include <charconv>

namespace platform::host {
namespace {

// The number at the start of `text`, which is then left after it.
std::optional<DWORD> TakeNumber(std::string_view& text) {
  DWORD value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc()) return std::nullopt;
  text.remove_prefix(static_cast<std::size_t>(end - text.data()));
  return value;
}

bool TakeDot(std::string_view& text) {
  if (!text.starts_with('.')) return false;
  text.remove_prefix(1);
  return true;
}

}  // namespace

std::optional<KernelVersion> ParseKernelRelease(std::string_view release) {
  KernelVersion version;
  const auto major = TakeNumber(release);
  if (!major || !TakeDot(release)) return std::nullopt;
  const auto minor = TakeNumber(release);
  if (!minor) return std::nullopt;
  version.major = *major;
  version.minor = *minor;
  if (TakeDot(release)) {
    const auto build = TakeNumber(release);
    if (!build) return std::nullopt;  // "6.1.x": a third part that is no number
    version.build = *build;
  }
  return version;
}

Fact<KernelVersion> KernelVersionOf(const std::string& release) {
  if (const auto version = ParseKernelRelease(release))
    return Fact<KernelVersion>::Found(*version, "uname: the kernel release " + release);
  return Fact<KernelVersion>::Missing(release.empty()
                                          ? "uname gives no kernel release"
                                          : "the kernel release \"" + release + "\" has no version numbers");
}

}  // namespace platform::host
