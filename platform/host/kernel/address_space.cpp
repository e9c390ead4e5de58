/*
 * Turns text from /proc into figures for the process's address space: where user space ends, the
 * lowest address to map, the size limit and what is mapped now. The Parse functions work on text
 * alone; the Read functions fetch it through a SourceRoot and pass it to them. A missing field, an
 * unexpected unit or a malformed number comes back as nothing, not as zero.
 */
#include "platform/host/kernel/address_space.h"

#include <charconv>
#include <limits>

namespace platform::host {
namespace {

// Every processor lists the same address sizes, and the first one's entry
// comes within the first few kilobytes; the kernel writes the entries of the
// others only when they are read, which on a large machine takes a while.
constexpr std::size_t kCpuinfoLimit = 16 * 1024;

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

std::string_view TrimBlanks(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return text;
}

std::optional<std::uint64_t> WholeNumber(std::string_view text) {
  std::uint64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The end check refuses trailing characters, so "48x" is no number; a sign, a leading blank or a
  // value beyond 64 bits is refused by from_chars itself.
  if (text.empty() || error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// The rest of the first line that starts with `name`, after its colon.
std::optional<std::string_view> FieldOf(std::string_view text, std::string_view name) {
  std::size_t at = 0;
  while (at < text.size()) {
    const std::size_t end = text.find('\n', at);
    const std::string_view line = text.substr(at, end == std::string_view::npos ? std::string_view::npos : end - at);
    at = end == std::string_view::npos ? text.size() : end + 1;
    const std::size_t colon = line.find(':');
    // The whole name before the colon must match once trimmed, because cpuinfo pads its names with
    // tabs; a longer name that merely begins alike is passed over.
    if (colon != std::string_view::npos && TrimBlanks(line.substr(0, colon)) == name) return line.substr(colon + 1);
  }
  return std::nullopt;
}

}  // namespace

std::optional<unsigned> ParseVirtualAddressBits(std::string_view cpuinfo) {
  const auto field = FieldOf(cpuinfo, "address sizes");
  if (!field) return std::nullopt;
  constexpr std::string_view kUnit = " bits virtual";
  std::string_view sizes = TrimBlanks(*field);
  if (!sizes.ends_with(kUnit)) return std::nullopt;
  sizes.remove_suffix(kUnit.size());
  // From "39 bits physical, 48 bits virtual" the unit is already cut off, and what follows the
  // last comma is " 48", giving 48.
  const std::size_t comma = sizes.rfind(',');
  const auto bits = WholeNumber(TrimBlanks(comma == std::string_view::npos ? sizes : sizes.substr(comma + 1)));
  if (!bits || *bits > 64) return std::nullopt;
  return static_cast<unsigned>(*bits);
}

std::optional<std::uint64_t> UserSpaceEnd(unsigned virtualBits, std::uint64_t pageSize) {
  // Narrower than 33 bits would leave a 64-bit process less than the 4 GiB
  // every 64-bit processor gives it.
  if (virtualBits < 33 || virtualBits > 64 || pageSize == 0) return std::nullopt;
  // User space is the lower half of the virtual range, less one page: 48 bits with 4096-byte pages
  // give 2^47 - 4096, or 0x7ffffffff000. The check above also keeps the shift between 32 and 63.
  return (std::uint64_t{1} << (virtualBits - 1)) - pageSize;
}

std::optional<std::uint64_t> ParseAddressSpaceLimit(std::string_view limits) {
  constexpr std::string_view kName = "Max address space";
  std::size_t at = 0;
  while (at < limits.size()) {
    const std::size_t end = limits.find('\n', at);
    const std::string_view line =
        limits.substr(at, end == std::string_view::npos ? std::string_view::npos : end - at);
    at = end == std::string_view::npos ? limits.size() : end + 1;
    if (!line.starts_with(kName)) continue;
    // Columns: soft limit, hard limit, unit.
    std::string_view rest = TrimBlanks(line.substr(kName.size()));
    std::size_t stop = 0;
    while (stop < rest.size() && !IsBlank(rest[stop])) ++stop;
    // The soft limit is the one in force, so the hard limit after it is ignored.
    return WholeNumber(rest.substr(0, stop));  // "unlimited" is no number
  }
  return std::nullopt;
}

std::optional<std::uint64_t> ParseMappedSize(std::string_view status) {
  const auto field = FieldOf(status, "VmSize");
  if (!field) return std::nullopt;
  std::string_view figure = TrimBlanks(*field);
  if (!figure.ends_with(" kB")) return std::nullopt;
  const auto kilobytes = WholeNumber(TrimBlanks(figure.substr(0, figure.size() - 3)));
  // Checked before multiplying, since an unsigned product would wrap silently to a small size;
  // 2048 kB becomes 2097152 bytes.
  if (!kilobytes || *kilobytes > std::numeric_limits<std::uint64_t>::max() / 1024) return std::nullopt;
  return *kilobytes * 1024;
}

std::optional<std::uint64_t> ParseNumberFile(std::string_view text) {
  return WholeNumber(TrimBlanks(text.substr(0, text.find('\n'))));
}

std::optional<std::uint64_t> ReadUserSpaceEnd(const SourceRoot& root, std::uint64_t pageSize) {
  if constexpr (sizeof(void*) < 8) return std::nullopt;
  const auto cpuinfo = root.ReadFile("/proc/cpuinfo", kCpuinfoLimit);
  if (!cpuinfo) return std::nullopt;
  const auto bits = ParseVirtualAddressBits(*cpuinfo);
  return bits ? UserSpaceEnd(*bits, pageSize) : std::nullopt;
}

std::optional<std::uint64_t> ReadLowestAddress(const SourceRoot& root) {
  const auto text = root.ReadFile("/proc/sys/vm/mmap_min_addr", 64);
  return text ? ParseNumberFile(*text) : std::nullopt;
}

AddressSpace ReadAddressSpace(const SourceRoot& root) {
  AddressSpace space;
  space.lowest = ReadLowestAddress(root);
  // An absent limit can mean "unlimited" as well as text that did not parse, so callers cannot
  // tell these apart. Each source is read independently, and one that fails does not stop the
  // next.
  if (const auto limits = root.ReadFile("/proc/self/limits", 16 * 1024)) space.limit = ParseAddressSpaceLimit(*limits);
  if (const auto status = root.ReadFile("/proc/self/status", 64 * 1024)) space.mapped = ParseMappedSize(*status);
  return space;
}

}  // namespace platform::host
