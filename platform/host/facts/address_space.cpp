#include "platform/host/facts/address_space.h"

#include "platform/host/facts/proc_text.h"

namespace platform::host {
namespace {

// Every processor lists the same address sizes, and the first one's entry
// comes within the first few kilobytes; the kernel writes the entries of the
// others only when they are read, which on a large machine takes a while.
constexpr std::size_t kCpuinfoLimit = 16 * 1024;

}  // namespace

std::optional<unsigned> ParseVirtualAddressBits(std::string_view cpuinfo) {
  const auto field = FieldOf(cpuinfo, "address sizes");
  if (!field) return std::nullopt;
  constexpr std::string_view kUnit = " bits virtual";
  std::string_view sizes = TrimBlanks(*field);
  if (!sizes.ends_with(kUnit)) return std::nullopt;
  sizes.remove_suffix(kUnit.size());
  const std::size_t comma = sizes.rfind(',');
  const auto bits = WholeNumber(TrimBlanks(comma == std::string_view::npos ? sizes : sizes.substr(comma + 1)));
  if (!bits || *bits > 64) return std::nullopt;
  return static_cast<unsigned>(*bits);
}

std::optional<std::uint64_t> UserSpaceEnd(unsigned virtualBits, std::uint64_t pageSize) {
  // Narrower than 33 bits would leave a 64-bit process less than the 4 GiB
  // every 64-bit processor gives it.
  if (virtualBits < 33 || virtualBits > 64 || pageSize == 0) return std::nullopt;
  return (std::uint64_t{1} << (virtualBits - 1)) - pageSize;
}

std::optional<std::uint64_t> ParseAddressSpaceLimit(std::string_view limits) {
  constexpr std::string_view kName = "Max address space";
  const auto line = LineStartingWith(limits, kName);
  if (!line) return std::nullopt;
  // Columns: soft limit, hard limit, unit.
  const std::string_view rest = TrimBlanks(line->substr(kName.size()));
  return WholeNumber(rest.substr(0, rest.find_first_of(" \t\r")));  // "unlimited" is no number
}

std::optional<std::uint64_t> ParseMappedSize(std::string_view status) {
  const auto field = FieldOf(status, "VmSize");
  return field ? KilobytesOf(*field) : std::nullopt;
}

std::optional<std::uint64_t> ParseNumberFile(std::string_view text) {
  return WholeNumber(FirstLine(text));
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

Fact<std::uint64_t> UserSpaceEndFact(const SourceRoot& root, std::uint64_t pageSize) {
  if (const auto end = ReadUserSpaceEnd(root, pageSize))
    return Fact<std::uint64_t>::Found(*end, "/proc/cpuinfo (address sizes)");
  return Fact<std::uint64_t>::Missing(root.WhyUnread("/proc/cpuinfo"));
}

Fact<std::uint64_t> LowestAddressFact(const SourceRoot& root) {
  if (const auto lowest = ReadLowestAddress(root))
    return Fact<std::uint64_t>::Found(*lowest, "/proc/sys/vm/mmap_min_addr");
  return Fact<std::uint64_t>::Missing(root.WhyUnread("/proc/sys/vm/mmap_min_addr"));
}

AddressSpace ReadAddressSpace(const SourceRoot& root) {
  AddressSpace space;
  space.lowest = ReadLowestAddress(root);
  if (const auto limits = root.ReadFile("/proc/self/limits", 16 * 1024)) space.limit = ParseAddressSpaceLimit(*limits);
  if (const auto status = root.ReadFile("/proc/self/status", 64 * 1024)) space.mapped = ParseMappedSize(*status);
  return space;
}

}  // namespace platform::host
