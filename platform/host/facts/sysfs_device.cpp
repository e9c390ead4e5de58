/*
 * Finds the PCI or USB device behind a path in the kernel's device tree and reads its identity.
 * Callers pass a path already resolved, as ResolvedPath gives it, because the walk accepts only
 * paths below /sys/devices/. WalkUp then tries each directory on the way up, and the probe given
 * to it checks the bus and reads the numbers until one level answers. Attributes are read through
 * SourceRoot, so recorded trees work too, and failures come back as empty results.
 */
#include "platform/host/facts/sysfs_device.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>

namespace platform::host {
namespace {

// Above this many levels no device tree goes; a walk that gets there stops.
constexpr int kMaxDepth = 32;

// With a null buffer realpath allocates the result itself, so it is copied and then freed here.
std::optional<std::string> RealPath(const std::string& path) {
  char* resolved = ::realpath(path.c_str(), nullptr);
  if (resolved == nullptr) return std::nullopt;
  std::string result(resolved);
  std::free(resolved);
  return result;
}

std::string Parent(std::string_view path) {
  const auto slash = path.rfind('/');
  return slash == 0 || slash == std::string_view::npos ? std::string("/") : std::string(path.substr(0, slash));
}

std::string LastName(std::string_view path) {
  const auto slash = path.rfind('/');
  return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

// Without the link LinkName gives an empty optional, which equals no bus name, so the answer is
// false.
bool OnBus(const SourceRoot& root, const std::string& path, std::string_view bus) {
  return root.LinkName(path + "/subsystem") == bus;
}

// From "/sys/devices/pci0000:00/0000:00:1f.3/sound/card0" the probe sees card0, then sound, then
// 0000:00:1f.3. The prefix ends in a slash, so the walk stops at "/sys/devices" itself, and a path
// still under /sys/class gives nothing at once.
template <typename Found>
auto WalkUp(std::string_view start, Found found) -> decltype(found(std::string())) {
  std::string path(start);
  for (int level = 0; level < kMaxDepth && path.starts_with("/sys/devices/"); ++level) {
    if (auto device = found(path)) return device;
    path = Parent(path);
  }
  return std::nullopt;
}

std::optional<std::uint16_t> Read16(const SourceRoot& root, const std::string& path) {
  const auto value = ReadHexNumber(root, path);
  // A larger number is refused, as the cast would silently keep only its low 16 bits.
  if (!value || *value > 0xFFFF) return std::nullopt;
  return static_cast<std::uint16_t>(*value);
}

}  // namespace

std::optional<std::string> ResolvedPath(const SourceRoot& root, std::string_view machinePath) {
  // The root is resolved as well: it may itself contain links, and the prefix comparison below
  // needs both paths in their final form.
  const auto base = RealPath(root.Root());
  const auto resolved = RealPath(root.PathOf(machinePath));
  if (!base || !resolved) return std::nullopt;
  if (*base == "/") return resolved;
  if (*resolved == *base) return std::string("/");
  // The added slash keeps a root "/tmp/t" from matching a neighbour such as "/tmp/t2/sys".
  if (!resolved->starts_with(*base + "/")) return std::nullopt;  // a link that leads out of the recorded tree
  return resolved->substr(base->size());
}

std::optional<std::uint32_t> ReadHexNumber(const SourceRoot& root, std::string_view machinePath) {
  const auto line = root.ReadLine(machinePath);
  if (!line) return std::nullopt;
  std::string_view text(*line);
  if (text.starts_with("0x") || text.starts_with("0X")) text.remove_prefix(2);
  // Eight digits at most: a longer text is no 32-bit number, even with leading zeros.
  if (text.size() > 8) return std::nullopt;
  std::uint32_t value = 0;
  // from_chars takes no "0x" in base 16, hence the removal above. It also stops quietly at the
  // first other character, so the end is compared to refuse text such as "80 86".
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, 16);
  if (text.empty() || error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

std::optional<PciDevice> PciDeviceAtOrAbove(const SourceRoot& root, std::string_view path) {
  return WalkUp(path, [&](const std::string& at) -> std::optional<PciDevice> {
    if (!OnBus(root, at, "pci")) return std::nullopt;
    const auto vendor = Read16(root, at + "/vendor");
    const auto device = Read16(root, at + "/device");
    const auto classCode = ReadHexNumber(root, at + "/class");
    // An empty answer does not end the search; WalkUp goes on to the parent directory.
    if (!vendor || !device || !classCode) return std::nullopt;
    PciDevice pci;
    pci.path = at;
    pci.slot = LastName(at);
    pci.vendor = *vendor;
    pci.device = *device;
    pci.classCode = *classCode;
    // The subsystem numbers and the revision are optional: unreadable ones become 0 and the device
    // still counts.
    pci.subsystemVendor = Read16(root, at + "/subsystem_vendor").value_or(0);
    pci.subsystemDevice = Read16(root, at + "/subsystem_device").value_or(0);
    const auto revision = ReadHexNumber(root, at + "/revision");
    pci.revision = revision && *revision <= 0xFF ? static_cast<std::uint8_t>(*revision) : 0;
    return pci;
  });
}

std::optional<UsbDevice> UsbDeviceAtOrAbove(const SourceRoot& root, std::string_view path) {
  return WalkUp(path, [&](const std::string& at) -> std::optional<UsbDevice> {
    // The interfaces of a device are on the USB bus too, but only the
    // device itself carries the vendor and product numbers.
    if (!OnBus(root, at, "usb")) return std::nullopt;
    const auto vendor = Read16(root, at + "/idVendor");
    const auto product = Read16(root, at + "/idProduct");
    // An interface such as "1-4.2:1.0" has no such numbers, so it is passed over and the walk
    // reaches its device "1-4.2".
    if (!vendor || !product) return std::nullopt;
    return UsbDevice{at, LastName(at), *vendor, *product};
  });
}

std::vector<std::string> CardsInNumberOrder(const SourceRoot& root, std::string_view classFolder) {
  std::vector<std::pair<unsigned, std::string>> cards;
  for (auto& name : root.List(classFolder)) {
    // The start is capped at the name's length because substr throws beyond it. "card10" leaves
    // "10"; "card1-HDMI-A-1" leaves "1-HDMI-A-1", where parsing stops at the dash and the name is
    // dropped.
    const std::string_view digits = std::string_view(name).substr(std::min<std::size_t>(4, name.size()));
    unsigned number = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), number);
    if (name.starts_with("card") && !digits.empty() && error == std::errc() && end == digits.data() + digits.size())
      cards.emplace_back(number, std::move(name));
  }
  // Pairs compare by number first, which puts "card2" before "card10".
  std::sort(cards.begin(), cards.end());
  std::vector<std::string> names;
  for (auto& card : cards) names.push_back(std::move(card.second));
  return names;
}

std::optional<std::string> DriverOf(const SourceRoot& root, std::string_view devicePath) {
  auto name = root.LinkName(std::string(devicePath) + "/driver");
  // LinkName can give an empty name, which counts as no driver.
  if (!name || name->empty()) return std::nullopt;
  return name;
}

}  // namespace platform::host
