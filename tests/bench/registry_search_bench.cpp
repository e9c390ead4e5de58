// How long FindKeyByValue takes over a registry of 100,000 keys below the
// start path when the only match is the last key of the search, and how
// much memory the process needs for it.
//
// The tree has the shape of a device enumeration: 10 enumerators, 100
// devices each, 99 instances per device; every instance holds a
// "DeviceDesc" and a "FunctionDesc", and only the last one's reads "Audio".
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/registry_engine/registry_engine.h"
#include "platform/machine.h"
#include "sysinfo/brisel_sys_info.h"

namespace {

constexpr int kEnumerators = 10;
constexpr int kDevices = 100;
constexpr int kInstances = 99;
constexpr int kRuns = 7;

// The shared engine with a count of keys opened; it keeps no log, so the
// memory figures are the tree's and the search's alone.
class CountingRegistry final : public platform::engine::RegistryEngine {
 public:
  long opens = 0;
  platform::LONG RegOpenKeyExA(platform::HKEY key, const char* subKey, platform::DWORD options,
                               platform::REGSAM desired, platform::HKEY* result) override {
    ++opens;
    return RegistryEngine::RegOpenKeyExA(key, subKey, options, desired, result);
  }
};

long PeakKibibytes() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

int BuildTree(platform::engine::RegistryTree& tree) {
  platform::engine::RegistryKey& start = tree.AddKey("SYSTEM\\CurrentControlSet\\Enum");
  int keys = 0;
  for (int e = 0; e < kEnumerators; ++e) {
    platform::engine::RegistryKey& enumerator = start.AddSubkey("BUS" + std::to_string(e));
    ++keys;
    for (int d = 0; d < kDevices; ++d) {
      platform::engine::RegistryKey& device = enumerator.AddSubkey("VEN_8086&DEV_" + std::to_string(1000 + d));
      ++keys;
      for (int i = 0; i < kInstances; ++i) {
        const bool last = e == kEnumerators - 1 && d == kDevices - 1 && i == kInstances - 1;
        device.AddSubkey("4&1F7DBC9F&0&" + std::to_string(i))
            .SetText("DeviceDesc", "Standard device")
            .SetText("FunctionDesc", last ? "Audio" : "Other");
        ++keys;
      }
    }
  }
  return keys;
}

}  // namespace

int main() {
  const long peakAtStart = PeakKibibytes();
  CountingRegistry registry;
  platform::Machine machine = platform::HostMachine();
  machine.registry = &registry;
  const platform::ScopedMachine installed(machine);
  const int keys = BuildTree(registry.Tree());
  const long peakAfterBuild = PeakKibibytes();

  std::vector<double> milliseconds;
  std::string result;
  for (int run = 0; run < kRuns; ++run) {
    const auto start = std::chrono::steady_clock::now();
    sysinfo::TBriselSysInfo::FindKeyByValue("SYSTEM\\CurrentControlSet\\Enum", "FunctionDesc", "Audio", result);
    const auto end = std::chrono::steady_clock::now();
    milliseconds.push_back(std::chrono::duration<double, std::milli>(end - start).count());
  }
  const long peakAfterSearch = PeakKibibytes();
  std::sort(milliseconds.begin(), milliseconds.end());

  std::printf("keys below the start path:    %d\n", keys);
  std::printf("keys opened by one search:    %ld\n", registry.opens / kRuns);
  std::printf("result:                       %s\n", result.c_str());
  std::printf("FindKeyByValue, median of %d: %.1f ms (fastest %.1f ms, slowest %.1f ms)\n", kRuns,
              milliseconds[milliseconds.size() / 2], milliseconds.front(), milliseconds.back());
  std::printf("per key visited:              %.2f us\n", milliseconds[milliseconds.size() / 2] * 1000.0 / keys);
  std::printf("peak memory at start:         %ld KiB\n", peakAtStart);
  std::printf("peak memory with the tree:    %ld KiB\n", peakAfterBuild);
  std::printf("peak memory after searching:  %ld KiB (search adds %ld KiB)\n", peakAfterSearch,
              peakAfterSearch - peakAfterBuild);
  return result.empty() ? 1 : 0;
}
