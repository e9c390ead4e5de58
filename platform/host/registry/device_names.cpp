#include "platform/host/registry/device_names.h"

#include <span>

namespace platform::host {
namespace {

// Large enough for the databases as distributions ship them (pci.ids is
// about 1.4 MB, usb.ids about 0.7 MB), bounded against a stray huge file.
constexpr std::size_t kDatabaseLimit = 16u << 20;

constexpr std::string_view kPciDatabases[] = {"/usr/share/misc/pci.ids", "/usr/share/hwdata/pci.ids",
                                              "/usr/share/pci.ids"};
constexpr std::string_view kUsbDatabases[] = {"/usr/share/misc/usb.ids", "/usr/share/hwdata/usb.ids",
                                              "/var/lib/usbutils/usb.ids", "/usr/share/usb.ids"};

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// A line "<4 hex digits><blanks><name>": its number and name, when it is one.
bool ParseEntry(std::string_view line, std::uint16_t& id, std::string_view& name) {
  if (line.size() < 6) return false;
  unsigned value = 0;
  for (std::size_t i = 0; i < 4; ++i) {
    const int digit = HexDigit(line[i]);
    if (digit < 0) return false;
    value = value * 16 + static_cast<unsigned>(digit);
  }
  if (!IsBlank(line[4])) return false;
  std::size_t start = 5;
  while (start < line.size() && IsBlank(line[start])) ++start;
  std::size_t end = line.size();
  while (end > start && (IsBlank(line[end - 1]) || line[end - 1] == '\r')) --end;
  if (end == start) return false;
  id = static_cast<std::uint16_t>(value);
  name = line.substr(start, end - start);
  return true;
}

// Walks the lines of a text without copying them.
class Lines {
 public:
  explicit Lines(std::string_view text) : text_(text) {}
  bool Next(std::string_view& line) {
    if (at_ >= text_.size()) return false;
    const std::size_t end = text_.find('\n', at_);
    const std::size_t stop = end == std::string_view::npos ? text_.size() : end;
    line = text_.substr(at_, stop - at_);
    at_ = stop + 1;
    return true;
  }

 private:
  std::string_view text_;
  std::size_t at_ = 0;
};

bool IsComment(std::string_view line) {
  std::size_t i = 0;
  while (i < line.size() && IsBlank(line[i])) ++i;
  return i == line.size() || line[i] == '#' || line[i] == '\r';
}

}  // namespace

std::optional<DeviceName> LookUpIdName(std::string_view database, std::uint16_t vendor, std::uint16_t device) {
  Lines lines(database);
  std::string_view line;
  std::string_view vendorName;
  std::uint16_t id = 0;
  // The vendor's line first: a line of its own, not indented.
  bool found = false;
  while (!found && lines.Next(line)) {
    std::string_view name;
    found = !line.empty() && line[0] != '\t' && ParseEntry(line, id, name) && id == vendor;
    if (found) vendorName = name;
  }
  if (!found) return std::nullopt;
  // Then its devices, up to the next line that is not indented.
  while (lines.Next(line)) {
    if (IsComment(line)) continue;
    if (line[0] != '\t') break;
    if (line.size() > 1 && line[1] == '\t') continue;  // a subsystem of the device before
    std::string_view name;
    if (ParseEntry(line.substr(1), id, name) && id == device)
      return DeviceName{std::string(vendorName), std::string(name)};
  }
  return std::nullopt;
}

const std::string& DeviceNames::Database(std::optional<std::string>& cache, std::span<const std::string_view> paths) {
  if (!cache) {
    cache.emplace();
    for (std::string_view path : paths) {
      if (auto content = root_.ReadFile(path, kDatabaseLimit)) {
        *cache = std::move(*content);
        break;
      }
    }
  }
  return *cache;
}

std::optional<DeviceName> DeviceNames::PciName(std::uint16_t vendor, std::uint16_t device) {
  return LookUpIdName(Database(pci_, kPciDatabases), vendor, device);
}

std::optional<DeviceName> DeviceNames::UsbName(std::uint16_t vendor, std::uint16_t product) {
  return LookUpIdName(Database(usb_, kUsbDatabases), vendor, product);
}

void DeviceNames::Release() {
  pci_.reset();
  usb_.reset();
}

}  // namespace platform::host
