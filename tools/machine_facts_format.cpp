/*
 * Gathers the machine's facts into ordered lists and writes each list as plain lines or as JSON
 * members. CounterFacts, ProcessorFacts and MemoryFactList each fill a FactList, which drops
 * absent values and prepares both spellings of the others at once, so both forms draw on the same
 * selection. PlainFacts strings the lists together through AppendPlain, while JsonFacts nests them
 * through JsonMembers and sets the commas and brackets around them. WithFacts joins either result
 * to a finished report.
 */
#include "tools/machine_facts_format.h"

#include <cstdio>
#include <optional>

namespace report {
namespace {

// A figure in MHz to the tenth, finer than any reading's own spread.
std::string MegahertzText(double megahertz) {
  char text[32];
  // Rounds to one decimal, so 3593.27 becomes "3593.3"; snprintf keeps within the array and ends
  // the text with a null.
  std::snprintf(text, sizeof text, "%.1f", megahertz);
  return text;
}

std::string WholeText(std::uint64_t value) { return std::to_string(value); }

// Under any setting but kHideIdentifying the text passes unchanged and `secrets` plays no part.
std::string Marked(const std::string& text, Privacy privacy, std::span<const std::string> secrets) {
  return privacy == Privacy::kHideIdentifying ? WithSecretsMarked(text, secrets) : text;
}

// One fact: its plain name, its JSON name, and its value as the plain report
// and as JSON write it.
struct Fact {
  std::string plainName;
  std::string jsonName;
  std::string plainValue;
  // Already complete JSON, quotes and escapes included where the value is a text, so writers
  // append it as it stands.
  std::string jsonValue;
};

// Facts come out in the order they were added, so the order of the calls below is the order of the
// report. An empty optional adds nothing; a zero or a false that is present is still a fact and is
// written.
class FactList {
 public:
  FactList(Privacy privacy, std::span<const std::string> secrets) : privacy_(privacy), secrets_(secrets) {}

  void Number(const std::string& plain, const std::string& json, const std::optional<std::uint64_t>& value) {
    if (value) facts_.push_back({plain, json, WholeText(*value), WholeText(*value)});
  }
  void Megahertz(const std::string& plain, const std::string& json, const std::optional<double>& value) {
    if (value) facts_.push_back({plain, json, MegahertzText(*value), MegahertzText(*value)});
  }
  void Flag(const std::string& plain, const std::string& json, const std::optional<bool>& value) {
    if (value) facts_.push_back({plain, json, *value ? "True" : "False", *value ? "true" : "false"});
  }
  void Text(const std::string& plain, const std::string& json, const std::optional<std::string>& value) {
    if (!value) return;
    // Secrets are marked in the raw text, before PlainText and JsonString rewrite it: a secret
    // with a character that gets escaped would otherwise no longer match.
    const std::string text = Marked(*value, privacy_, secrets_);
    facts_.push_back({plain, json, PlainText(text), JsonString(text)});
  }

  const std::vector<Fact>& Facts() const { return facts_; }

 private:
  Privacy privacy_;
  // Only a view: the caller's strings must outlive the last call of Text. The finished facts hold
  // their own copies.
  std::span<const std::string> secrets_;
  std::vector<Fact> facts_;
};

// The counter's facts, in report order.
FactList CounterFacts(const MachineFacts& facts, Privacy privacy, std::span<const std::string> secrets) {
  FactList list(privacy, secrets);
  std::optional<std::uint64_t> rate;
  // Rounds to whole hertz by adding a half before the cast cuts the fraction: 2799999999.6 gives
  // 2800000000. A rate of zero or below counts as no rate, which also keeps a negative figure out
  // of the unsigned cast.
  if (facts.counterRateHz && *facts.counterRateHz > 0) rate = static_cast<std::uint64_t>(*facts.counterRateHz + 0.5);
  list.Number("counterRateHz", "counterRateHz", rate);
  list.Flag("counterConstantRate", "counterConstantRate", facts.counterConstantRate);
  return list;
}

FactList ProcessorFacts(const ProcessorClockFacts& p, Privacy privacy, std::span<const std::string> secrets) {
  FactList list(privacy, secrets);
  // Plain lines share one flat list, so the number goes into the name, as in "cpu3Governor". The
  // JSON names go without it because JsonFacts gives each processor its own object with a "cpu"
  // member.
  const std::string prefix = "cpu" + std::to_string(p.cpu);
  list.Megahertz(prefix + "CoreClockMHz", "coreClockMHz", p.coreClockMHz);
  list.Text(prefix + "CoreClockUnmeasured", "coreClockUnmeasured", p.coreClockUnmeasured);
  list.Number(prefix + "KernelCurrentKHz", "kernelCurrentKHz", p.kernelCurrentKHz);
  list.Number(prefix + "KernelMinimumKHz", "kernelMinimumKHz", p.kernelMinimumKHz);
  list.Number(prefix + "KernelMaximumKHz", "kernelMaximumKHz", p.kernelMaximumKHz);
  list.Number(prefix + "KernelBaseKHz", "kernelBaseKHz", p.kernelBaseKHz);
  list.Text(prefix + "KernelDriver", "kernelDriver", p.kernelDriver);
  list.Text(prefix + "Governor", "governor", p.governor);
  list.Number(prefix + "CoreThrottleEvents", "coreThrottleEvents", p.coreThrottleEvents);
  list.Number(prefix + "PackageThrottleEvents", "packageThrottleEvents", p.packageThrottleEvents);
  return list;
}

// The plain names carry "mem" and "Bytes" themselves; the JSON names rely on the "memory" object
// around them.
FactList MemoryFactList(const platform::host::MemoryFacts& m, Privacy privacy, std::span<const std::string> secrets) {
  FactList list(privacy, secrets);
  list.Number("memTotalPhysBytes", "totalPhysical", m.totalPhysical.value);
  list.Number("memAvailPhysBytes", "availablePhysical", m.availablePhysical.value);
  list.Number("memTotalPageFileBytes", "totalPageFile", m.totalPageFile.value);
  list.Number("memAvailPageFileBytes", "availablePageFile", m.availablePageFile.value);
  list.Number("memTotalVirtualBytes", "totalVirtual", m.totalVirtual.value);
  list.Number("memAvailVirtualBytes", "availableVirtual", m.availableVirtual.value);
  return list;
}

void AppendPlain(std::string& out, const FactList& list) {
  for (const Fact& fact : list.Facts()) out += fact.plainName + ": " + fact.plainValue + "\n";
}

// The members of one JSON object, `indent` deep, each on its own line.
std::string JsonMembers(const FactList& list, const std::string& indent) {
  std::string out;
  for (const Fact& fact : list.Facts()) {
    // Each member begins with its own line break, so the comma lands at the end of the line
    // before. An empty list gives an empty string, which the callers use to decide on their own
    // commas.
    if (!out.empty()) out += ",";
    out += "\n" + indent + JsonString(fact.jsonName) + ": " + fact.jsonValue;
  }
  return out;
}

}  // namespace

std::string PlainFacts(const MachineFacts& facts, Privacy privacy, std::span<const std::string> secrets) {
  std::string out;
  AppendPlain(out, CounterFacts(facts, privacy, secrets));
  for (const ProcessorClockFacts& p : facts.processors) AppendPlain(out, ProcessorFacts(p, privacy, secrets));
  if (facts.memory) AppendPlain(out, MemoryFactList(*facts.memory, privacy, secrets));
  return out;
}

std::string JsonFacts(const MachineFacts& facts, Privacy privacy, std::span<const std::string> secrets) {
  std::string out = "{" + JsonMembers(CounterFacts(facts, privacy, secrets), "    ");
  const auto separator = [&out] {
    // A size of 1 means only the opening brace is there, because the counter had no facts; a comma
    // would then be invalid JSON.
    if (out.size() > 1) out += ",";
  };
  separator();
  out += "\n    \"processors\": [";
  const char* between = "";
  for (const ProcessorClockFacts& p : facts.processors) {
    FactList list = ProcessorFacts(p, privacy, secrets);
    out += between;
    // "cpu" is written even for a processor without a single fact, so it still has an object here
    // though it has no line in the plain report.
    out += "\n      {\n        \"cpu\": " + std::to_string(p.cpu);
    const std::string members = JsonMembers(list, "        ");
    if (!members.empty()) out += "," + members;
    out += "\n      }";
    between = ",";
  }
  // Without processors the array closes on the same line as "[]".
  out += facts.processors.empty() ? "]" : "\n    ]";
  if (facts.memory) {
    out += ",\n    \"memory\": {" + JsonMembers(MemoryFactList(*facts.memory, privacy, secrets), "      ") + "\n    }";
  }
  return out + "\n  }";
}

std::string WithFacts(const std::string& published, bool json, const MachineFacts& facts, Privacy privacy,
                      std::span<const std::string> secrets) {
  if (!json) return published + "\n" + PlainFacts(facts, privacy, secrets);
  // The published object ends in "\n}\n": the facts become its last member.
  const std::size_t end = published.rfind("\n}");
  // Without a closing brace at the start of a line there is no place to insert, and the report is
  // returned without the facts.
  if (end == std::string::npos) return published;
  // Cuts before the line break of the last such brace, so the comma follows the last published
  // member directly; the brace is then written anew after the facts.
  return published.substr(0, end) + ",\n  \"facts\": " + JsonFacts(facts, privacy, secrets) + "\n}\n";
}

}  // namespace report
