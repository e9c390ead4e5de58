/*
 * Turns the kernel's memory accounts under /proc into byte counts and an overcommit mode. The
 * reading functions fetch a text through the SourceRoot and hand it to the parsing ones, which
 * need nothing but that text. Input that is absent or malformed raises no error: a figure stays
 * empty, and the mode falls back to the heuristic one.
 */
#include "platform/host/kernel/meminfo.h"

#include <charconv>
#include <limits>

namespace platform::host {
namespace {

std::string_view TrimBlanks(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r')) text.remove_suffix(1);
  return text;
}

// "  16088932 kB" in bytes.
std::optional<std::uint64_t> KilobytesOf(std::string_view figure) {
  figure = TrimBlanks(figure);
  if (!figure.ends_with(" kB")) return std::nullopt;
  figure = TrimBlanks(figure.substr(0, figure.size() - 3));
  std::uint64_t kilobytes = 0;
  const auto [end, error] = std::from_chars(figure.data(), figure.data() + figure.size(), kilobytes);
  // Parsing stops at the first non-digit, so "12 3" is refused for its rest, and an empty figure
  // for its error.
  if (error != std::errc() || end != figure.data() + figure.size()) return std::nullopt;
  // Beyond this bound the product would wrap round to a wrong, smaller figure.
  if (kilobytes > std::numeric_limits<std::uint64_t>::max() / 1024) return std::nullopt;
  return kilobytes * 1024;
}

}  // namespace

MemInfo ParseMemInfo(std::string_view text) {
  MemInfo info;
  const struct {
    std::string_view name;
    std::optional<std::uint64_t> MemInfo::*figure;
  } kFigures[] = {
      {"MemTotal", &MemInfo::memTotal},       {"MemAvailable", &MemInfo::memAvailable},
      {"SwapTotal", &MemInfo::swapTotal},     {"CommitLimit", &MemInfo::commitLimit},
      {"Committed_AS", &MemInfo::committedAs},
  };
  std::size_t at = 0;
  while (at < text.size()) {
    const std::size_t end = text.find('\n', at);
    const std::string_view line = text.substr(at, end == std::string_view::npos ? std::string_view::npos : end - at);
    // A last line without a line break moves to the end of the text, which ends the loop.
    at = end == std::string_view::npos ? text.size() : end + 1;
    const std::size_t colon = line.find(':');
    if (colon == std::string_view::npos) continue;
    for (const auto& [name, figure] : kFigures) {
      // The first readable figure wins; a refused one leaves the field open to a later line of
      // that name.
      if (line.substr(0, colon) == name && !(info.*figure)) info.*figure = KilobytesOf(line.substr(colon + 1));
    }
  }
  return info;
}

MemInfo ReadMemInfo(const SourceRoot& root) {
  const auto text = root.ReadFile("/proc/meminfo", 64 * 1024);
  return text ? ParseMemInfo(*text) : MemInfo{};
}

OvercommitMode ParseOvercommitMode(std::string_view text) {
  // Without a line break, find gives npos and substr keeps the whole text.
  text = TrimBlanks(text.substr(0, text.find('\n')));
  if (text == "1") return OvercommitMode::kAlways;
  if (text == "2") return OvercommitMode::kStrict;
  return OvercommitMode::kHeuristic;
}

OvercommitMode ReadOvercommitMode(const SourceRoot& root) {
  const auto text = root.ReadFile("/proc/sys/vm/overcommit_memory", 64);
  return text ? ParseOvercommitMode(*text) : OvercommitMode::kHeuristic;
}

}  // namespace platform::host
