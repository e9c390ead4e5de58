// One fact of a Linux machine as the fact layer reads it: its value, or the
// reason it has none, and in either case where it came from or where it was
// looked for. The host services render facts into the platform's answers;
// the report of sources tells each fact's origin as it stands here.
#pragma once

#include <optional>
#include <string>
#include <utility>

namespace platform::host {

template <typename T>
struct Fact {
  std::optional<T> value;
  // With a value: its Linux source ("/sys/class/dmi/id/bios_date", "uname").
  // Without: why there is none, with what was looked at
  // ("/sys/class/dmi/id/bios_date is missing").
  std::string origin;

  static Fact Found(T value, std::string source) { return {std::move(value), std::move(source)}; }
  static Fact Missing(std::string why) { return {std::nullopt, std::move(why)}; }
  bool Known() const { return value.has_value(); }
};

}  // namespace platform::host
