#include "platform/host/facts/mount_table.h"

#include <cstdio>

namespace platform::host {
namespace {

// mountinfo writes a blank, tab, newline and backslash in a field as three octal digits.
std::string Unescape(std::string_view field) {
  const auto octal = [&](std::size_t k) { return field[k] >= '0' && field[k] <= '7'; };
  std::string text;
  for (std::size_t i = 0; i < field.size(); ++i) {
    if (field[i] == '\\' && i + 3 < field.size() && octal(i + 1) && octal(i + 2) && octal(i + 3)) {
      text += static_cast<char>((field[i + 1] - '0') * 64 + (field[i + 2] - '0') * 8 + (field[i + 3] - '0'));
      i += 3;
    } else {
      text += field[i];
    }
  }
  return text;
}

std::vector<std::string_view> Fields(std::string_view line) {
  std::vector<std::string_view> fields;
  std::size_t at = 0;
  while (at < line.size()) {
    const std::size_t end = line.find(' ', at);
    const std::size_t stop = end == std::string_view::npos ? line.size() : end;
    if (stop > at) fields.push_back(line.substr(at, stop - at));
    at = stop + 1;
  }
  return fields;
}

bool ParseDevice(std::string_view text, unsigned& major, unsigned& minor) {
  const std::string copy(text);
  char tail = 0;
  return std::sscanf(copy.c_str(), "%u:%u%c", &major, &minor, &tail) == 2;
}

}  // namespace

bool MountEntry::ReadOnly() const { return HasOption(options, "ro") || HasOption(superOptions, "ro"); }

bool HasOption(std::string_view options, std::string_view name) {
  std::size_t at = 0;
  while (at <= options.size()) {
    const std::size_t end = options.find(',', at);
    const std::string_view option =
        options.substr(at, end == std::string_view::npos ? std::string_view::npos : end - at);
    if (option == name ||
        (option.size() > name.size() && option.substr(0, name.size()) == name && option[name.size()] == '='))
      return true;
    if (end == std::string_view::npos) break;
    at = end + 1;
  }
  return false;
}

std::vector<MountEntry> ParseMountInfo(std::string_view text) {
  std::vector<MountEntry> entries;
  std::size_t at = 0;
  while (at < text.size()) {
    const std::size_t end = text.find('\n', at);
    const std::string_view line = text.substr(at, end == std::string_view::npos ? std::string_view::npos : end - at);
    at = end == std::string_view::npos ? text.size() : end + 1;

    // id parent major:minor root mount-point options [optional fields...] - type source super-options
    const auto fields = Fields(line);
    std::size_t separator = 6;
    while (separator < fields.size() && fields[separator] != "-") ++separator;
    if (separator + 2 >= fields.size()) continue;  // no separator, or no type and source after it
    MountEntry entry;
    if (!ParseDevice(fields[2], entry.major, entry.minor)) continue;
    entry.root = Unescape(fields[3]);
    entry.mountPoint = Unescape(fields[4]);
    entry.options = std::string(fields[5]);
    entry.fileSystem = Unescape(fields[separator + 1]);
    entry.source = Unescape(fields[separator + 2]);
    if (separator + 3 < fields.size()) entry.superOptions = std::string(fields[separator + 3]);
    entries.push_back(std::move(entry));
  }
  return entries;
}

std::vector<MountEntry> ReadMountTable(const SourceRoot& root) {
  // A machine with thousands of mounts (a host of many containers) still fits.
  constexpr std::size_t kMostMountTableBytes = std::size_t{64} << 20;
  const std::optional<std::string> text = root.ReadFile("/proc/self/mountinfo", kMostMountTableBytes);
  if (!text) return {};
  return ParseMountInfo(*text);
}

}  // namespace platform::host
