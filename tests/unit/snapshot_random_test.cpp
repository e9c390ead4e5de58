// The whole snapshot over thousands of random machines, each checked against
// a prediction read from the snapshot's steps over the machine's script
// (tests/unit/snapshot_model.h). VELMAR_SEED=N starts the run at machine N,
// so a reported seed is the first machine of the rerun.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/fake/fake_machine.h"
#include "sysinfo/brisel_sys_info.h"
#include "sysinfo/property_table.h"
#include "tests/unit/snapshot_model.h"

namespace {

using platform::fake::FakeMachine;
using sysinfo::TBriselSysInfo;
using velmar::testing::InstallMachine;
using velmar::testing::MachineScript;
using velmar::testing::MakeMachine;
using velmar::testing::PredictedSnapshot;
using velmar::testing::PredictSnapshot;

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif
#else
constexpr bool kSanitized = false;
#endif

// Sized so that a run takes a few seconds, also under the sanitizers.
constexpr unsigned kMachines = kSanitized ? 1500 : 6000;
constexpr unsigned kDefaultFirstSeed = 1;

unsigned FirstSeed() {
  const char* seed = std::getenv("VELMAR_SEED");
  return seed != nullptr && *seed != '\0' ? static_cast<unsigned>(std::strtoul(seed, nullptr, 10)) : kDefaultFirstSeed;
}

// Texts may hold any byte and run to thousands of them.
std::string Shown(const std::string& text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string shown = "\"";
  for (std::size_t i = 0; i < text.size() && i < 120; ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c >= 0x20 && c < 0x7F && c != '"' && c != '\\') {
      shown.push_back(static_cast<char>(c));
    } else {
      shown += "\\x";
      shown.push_back(kHex[c >> 4]);
      shown.push_back(kHex[c & 0xF]);
    }
  }
  shown += "\"";
  if (text.size() > 120) shown += " (" + std::to_string(text.size()) + " bytes)";
  return shown;
}

std::string Shown(const std::vector<std::string>& texts) {
  std::string shown;
  for (const std::string& text : texts) shown += "\n    " + Shown(text);
  return shown;
}

// Every published property as the component reads it, from the property
// table, but those that measure or look up afresh at each read.
std::map<std::string, std::string> PropertiesOf(const TBriselSysInfo& c) {
  std::map<std::string, std::string> p;
  for (const sysinfo::PublishedProperty& property : sysinfo::PublishedProperties()) {
    if (property.name == "cpuSpeed" || property.name == "cmpIPAddress") continue;
    p[std::string(property.name)] = sysinfo::PropertyValueText(property.read(c));
  }
  return p;
}

// Disagreements by what disagreed: the first few are reported where they
// occur, all are counted and summed up at the end.
class Disagreements {
 public:
  void Note(const std::string& what, unsigned seed, const std::string& detail) {
    Entry& entry = entries_[what];
    if (entry.count++ == 0) {
      entry.firstSeed = seed;
      entry.firstDetail = detail;
    }
    if (entry.count <= 3) ADD_FAILURE() << what << ": " << detail;
  }

  void Summarise(unsigned machines) const {
    for (const auto& [what, entry] : entries_)
      ADD_FAILURE() << what << " disagreed on " << entry.count << " of " << machines
                    << " machines; first seed=" << entry.firstSeed << ": " << entry.firstDetail;
  }

 private:
  struct Entry {
    unsigned count = 0;
    unsigned firstSeed = 0;
    std::string firstDetail;
  };
  std::map<std::string, Entry> entries_;
};

unsigned CountOf(const std::vector<std::string>& calls, const std::string& call) {
  unsigned count = 0;
  for (const std::string& made : calls) count += made == call ? 1 : 0;
  return count;
}

void Compare(const PredictedSnapshot& predicted, const TBriselSysInfo& component, const FakeMachine& machine,
             unsigned seed, Disagreements& disagreements) {
  const auto actual = PropertiesOf(component);
  for (const auto& [name, expected] : predicted.properties) {
    const auto got = actual.find(name);
    if (got == actual.end()) {
      disagreements.Note(name, seed, "not a property the test reads");
    } else if (got->second != expected) {
      disagreements.Note(name, seed, "expected " + Shown(expected) + ", got " + Shown(got->second));
    }
  }

  if (machine.registry.openRequests != predicted.openRequests)
    disagreements.Note("registry keys asked for", seed,
                       "expected" + Shown(predicted.openRequests) + "\n  got" + Shown(machine.registry.openRequests));
  if (machine.registry.OpenHandleCount() != 0)
    disagreements.Note("registry handles left open", seed, std::to_string(machine.registry.OpenHandleCount()));

  const unsigned computerNameCalls = CountOf(machine.system.calls, "GetComputerNameA(30)");
  if (computerNameCalls != (predicted.computerNameAsked ? 1u : 0u))
    disagreements.Note("GetComputerNameA(30) calls", seed,
                       "expected " + std::to_string(predicted.computerNameAsked ? 1 : 0) + ", got " +
                           std::to_string(computerNameCalls) + " of " + std::to_string(machine.system.calls.size()));
  if (machine.accounts.calls != std::vector<std::string>{"GetUserNameA(30)"})
    disagreements.Note("GetUserNameA calls", seed, "got" + Shown(machine.accounts.calls));
  const std::vector<std::string> deviceQueries = {"waveOutGetDevCapsA(0)", "waveInGetDevCapsA(0)",
                                                  "midiOutGetDevCapsA(0)", "midiInGetDevCapsA(0)",
                                                  "auxGetDevCapsA(0)",     "mixerGetDevCapsA(0)"};
  if (machine.multimedia.calls != deviceQueries)
    disagreements.Note("device queries", seed, "got" + Shown(machine.multimedia.calls));

  // The three records are asked for in the snapshot's order, before anything else of these services.
  const std::vector<std::string> records = {"GlobalMemoryStatus", "GetSystemInfo", "GetVersionExA"};
  if (machine.system.calls.size() < 3 || !std::equal(records.begin(), records.end(), machine.system.calls.begin()))
    disagreements.Note("record calls", seed, "got" + Shown(machine.system.calls));
  if (machine.display.contextsInUse != 0)
    disagreements.Note("screen contexts kept", seed, std::to_string(machine.display.contextsInUse));

  // One look for the setup library, which is never loaded here; its entry is
  // looked up only once the library is found.
  if (machine.modules.getModuleHandleCalls != 1 ||
      machine.modules.getProcAddressCalls != (predicted.setupModuleFound ? 1 : 0))
    disagreements.Note("setup library lookups", seed,
                       "GetModuleHandleA " + std::to_string(machine.modules.getModuleHandleCalls) +
                           ", GetProcAddress " + std::to_string(machine.modules.getProcAddressCalls));
  if ((machine.firmware.readCount > 0) != predicted.readsFirmware)
    disagreements.Note("BIOS area reads", seed, std::to_string(machine.firmware.readCount));
}

TEST(SnapshotRandom, EveryPredictedPropertyOnRandomMachines) {
  const unsigned first = FirstSeed();
  Disagreements disagreements;
  // The values each property took over the run, so that a machine maker that
  // stopped varying a property shows.
  std::map<std::string, std::set<std::string>> seen;

  for (unsigned seed = first; seed < first + kMachines; ++seed) {
    SCOPED_TRACE("seed=" + std::to_string(seed));
    const MachineScript script = MakeMachine(seed);
    const PredictedSnapshot predicted = PredictSnapshot(script);
    for (const auto& [name, value] : predicted.properties)
      if (seen[name].size() < 3) seen[name].insert(value);

    FakeMachine machine;
    InstallMachine(script, machine);
    const std::size_t modulesLoaded = machine.modules.loaded.size();
    std::unique_ptr<TBriselSysInfo> component;
    try {
      component = std::make_unique<TBriselSysInfo>(nullptr);
    } catch (const std::exception& e) {
      disagreements.Note("construction", seed, std::string("escaped: ") + e.what());
    } catch (...) {
      disagreements.Note("construction", seed, "escaped: something not an exception");
    }
    if (component != nullptr) Compare(predicted, *component, machine, seed, disagreements);
    if (machine.modules.loaded.size() != modulesLoaded)
      disagreements.Note("modules loaded by the snapshot", seed, std::to_string(machine.modules.loaded.size()));

    // The setup library's cache is shared by every component; this machine's
    // library goes with the machine.
    sysinfo::SetupModuleHandle = nullptr;
    sysinfo::SetupGetVersionEntry = nullptr;
  }

  disagreements.Summarise(kMachines);
  for (const auto& [name, values] : seen) {
    if (name != "dskSign") {
      EXPECT_GE(values.size(), 2u) << name << " never varied over the machines";
    }
  }
}

}  // namespace
