#include "tools/sources_report.h"

#include <functional>
#include <map>
#include <optional>
#include <variant>

#include "platform/answer_places.h"
#include "platform/host/facts/failure_log.h"
#include "platform/host/facts/registry_places.h"
#include "sysinfo/property_table.h"

namespace report {
namespace {

namespace reg = platform::reg;
using platform::host::MemoryFacts;
using platform::host::SystemInfoFacts;
using platform::host::VolumeFacts;

struct Explanation {
  SourceKind kind;
  std::string detail;
};

// A registry value as the report names it: HKEY_LOCAL_MACHINE\KEY "value",
// a name that varies by machine in angle brackets.
std::string RegistryPlace(std::string_view key, std::string_view valueName) {
  std::string place = "HKEY_LOCAL_MACHINE\\" + std::string(key);
  if (place.ends_with("\\Services\\*\\Device0")) place.replace(place.size() - 9, 1, "<driver>");
  if (place.ends_with("\\Enum\\*")) place.replace(place.size() - 1, 1, "<device>");
  return place + " \"" + std::string(valueName) + "\"";
}

// What a property's explanation is made from.
struct Context {
  const platform::host::RenderedFacts& rendered;
  const sysinfo::PropertyValue& value;
  char selectedDrive;  // dskSign

  bool Empty() const {
    if (const auto* text = std::get_if<std::string>(&value)) return text->empty();
    return false;
  }
  // A registry value: absent on every Linux machine, with the reason, or as
  // its area rendered it, where the area was read.
  Explanation Registry(std::string_view key, std::string_view valueName) const {
    const std::string path = RegistryPlace(key, valueName);
    if (const auto* absent = platform::host::FindAbsentValue(key, valueName))
      return {SourceKind::kNoCounterpart, path + " is absent: " + std::string(absent->reason)};
    const auto found = rendered.registryValues.find(platform::host::ValuePlace(key, valueName));
    if (found == rendered.registryValues.end())
      return {SourceKind::kMissing, path + " is absent: the snapshot did not reach " + path};
    if (found->second.found) return {SourceKind::kSource, found->second.text + " (" + path + ")"};
    return {SourceKind::kMissing, path + " is absent: " + found->second.text};
  }

  // A published property's answer field, as the service that answered
  // rendered it.
  Explanation Answer(const platform::answers::PropertyAnswerPlace& place) const {
    std::string argument;
    if (place.argument == platform::answers::Argument::kSelectedDrive) argument = std::string(1, selectedDrive) + ":\\";
    const std::string where = platform::answers::AnswerPlace(place.call, place.field, argument);
    const auto found = rendered.answers.find(where);
    if (found == rendered.answers.end())
      return {SourceKind::kMissing, "the snapshot's " + std::string(place.call) + " was not answered by a host service"};
    return {KindOf(found->second.kind), found->second.text};
  }

  static SourceKind KindOf(platform::host::AnswerKind kind) {
    switch (kind) {
      case platform::host::AnswerKind::kSource: return SourceKind::kSource;
      case platform::host::AnswerKind::kMissing: return SourceKind::kMissing;
      case platform::host::AnswerKind::kNoCounterpart: return SourceKind::kNoCounterpart;
      case platform::host::AnswerKind::kContract: return SourceKind::kContract;
    }
    return SourceKind::kMissing;
  }

  // A published property's registry value, as the snapshot reads it: where
  // another value names its key, that one first.
  Explanation Place(const reg::PropertyValuePlace& place) const {
    if (!place.namingKey.empty()) {
      Explanation naming = Registry(place.namingKey, place.namingValue);
      if (naming.kind != SourceKind::kSource) return naming;
    }
    return Registry(place.key, place.value);
  }

  // A fact's origin: its source, or why it has none.
  template <typename T>
  static Explanation Of(const platform::host::Fact<T>& fact) {
    return {fact.Known() ? SourceKind::kSource : SourceKind::kMissing, fact.origin};
  }

  // A fact a service rendered, where it was asked; `unasked` where not.
  template <typename T>
  static Explanation Rendered(const std::optional<platform::host::Fact<T>>& fact, std::string_view unasked) {
    return fact ? Of(*fact) : Explanation{SourceKind::kMissing, std::string(unasked)};
  }

  // A field of the system information, from the fact it was rendered from.
  template <typename T>
  Explanation SystemInfo(platform::host::Fact<T> platform::host::SystemInfoFacts::*field) const {
    if (!rendered.systemInfo) return {SourceKind::kMissing, "the system information was not asked"};
    return Of((*rendered.systemInfo).*field);
  }

  // A fact of the selected drive, as the drive services rendered it.
  Explanation Drive(std::optional<platform::host::Fact<std::string>> platform::host::VolumeFacts::*fact) const {
    Explanation none{SourceKind::kMissing, "no drive was selected"};
    if (!rendered.drives) return none;
    const auto volume = rendered.drives->volumes.find(selectedDrive);
    if (volume == rendered.drives->volumes.end() || !(volume->second.*fact)) return none;
    return Of(*(volume->second.*fact));
  }

  // The drive letters as they were listed.
  Explanation DriveListing() const {
    if (!rendered.drives || !rendered.drives->listing) return {SourceKind::kMissing, "the drives were not listed"};
    return {SourceKind::kSource, *rendered.drives->listing};
  }

  // A memory figure as the memory status was rendered from it; a value that
  // reads 0xFFFFFFFF says so.
  template <typename T>
  Explanation Memory(platform::host::Fact<T> platform::host::MemoryFacts::*figure) const {
    Explanation noted = rendered.memory ? Of((*rendered.memory).*figure)
                                        : Explanation{SourceKind::kMissing, "the snapshot did not ask for the memory status"};
    const auto* number = std::get_if<sysinfo::Integer>(&value);
    if (noted.kind == SourceKind::kSource && number != nullptr && *number == -1)
      noted.detail += "; above 4 GiB, it reads 0xFFFFFFFF, as the platform's 32-bit field reports an overflow";
    return noted;
  }
};

using Rule = std::function<Explanation(const Context&)>;

Explanation Fixed(SourceKind kind, std::string detail) { return {kind, std::move(detail)}; }

const std::map<std::string_view, Rule>& Rules() {
  using namespace platform::host;
  static const std::map<std::string_view, Rule> rules = {
      {"Name", [](const Context&) { return Fixed(SourceKind::kComponent, "the component's name, given by its owner"); }},
      {"Tag", [](const Context&) { return Fixed(SourceKind::kComponent, "a number for the component's owner"); }},
      {"About", [](const Context&) { return Fixed(SourceKind::kComponent, "the component's own text"); }},
      {"cmpIPAddress",
       [](const Context&) {
         // Each read asks anew, the report's own after the facts were
         // rendered: a look-up that did not answer is among the failures.
         if (const auto why = platform::host::ThisMachineFailures().LastOf("gethostbyname"))
           return Fixed(SourceKind::kMissing, *why);
         return Fixed(SourceKind::kMeasured, "the resolver, asked for this host's name at each read (gethostbyname)");
       }},
      {"cmpLastBoot",
       [](const Context&) {
         if (const auto why = platform::host::ThisMachineFailures().LastOf("GetLocalTime"))
           return Fixed(SourceKind::kMeasured, "the time-stamp counter's count at the snapshot, less from the clock: " + *why);
         return Fixed(SourceKind::kMeasured,
                      "the local time less the time since the machine started (the time-stamp counter's count), at "
                      "the snapshot");
       }},
      {"cmpBootTime",
       [](const Context&) {
         return Fixed(SourceKind::kMeasured, "the time-stamp counter's count since the machine started, at the snapshot");
       }},
      {"cpuArchitecture", [](const Context& c) { return c.SystemInfo(&SystemInfoFacts::architecture); }},
      {"cpuType", [](const Context& c) { return c.SystemInfo(&SystemInfoFacts::type); }},
      {"cpuActiveMask", [](const Context& c) { return c.SystemInfo(&SystemInfoFacts::processors); }},
      {"cpuNumber", [](const Context& c) { return c.SystemInfo(&SystemInfoFacts::processors); }},
      {"cpuLevel", [](const Context& c) { return c.SystemInfo(&SystemInfoFacts::level); }},
      {"cpuRevision", [](const Context& c) { return c.SystemInfo(&SystemInfoFacts::revision); }},
      {"cpuSpeed",
       [](const Context&) {
         return Fixed(SourceKind::kMeasured, "the time-stamp counter across a 50 ms sleep, at each read");
       }},
      {"osMajorVersion", [](const Context& c) { return c.Rendered(c.rendered.kernelVersion, "the version was not asked"); }},
      {"osMinorVersion", [](const Context& c) { return c.Rendered(c.rendered.kernelVersion, "the version was not asked"); }},
      {"osBuildNumber", [](const Context& c) { return c.Rendered(c.rendered.kernelVersion, "the version was not asked"); }},
      {"osPlatformId",
       [](const Context&) {
         return Fixed(SourceKind::kContract,
                      "2, the NT family: Linux has one kernel for every edition and no 95/98 BIOS area");
       }},
      {"osCSDVersion",
       [](const Context&) {
         return Fixed(SourceKind::kNoCounterpart, "Linux has no service packs: the version call gives no such text");
       }},
      {"osMinApplicationAddress",
       [](const Context& c) {
         return c.Rendered(c.rendered.lowestAddress, "the system information was not asked");
       }},
      {"osMaxApplicationAddress",
       [](const Context& c) {
         Explanation end = c.Rendered(c.rendered.userSpaceEnd, "the system information was not asked");
         if (end.kind != SourceKind::kSource) return end;
         return Fixed(SourceKind::kSource, end.detail +
                                               ": the end of user space less 1; for a 64-bit process the "
                                               "32-bit field reads 0xFFFFFFFF");
       }},
      {"osUser",
       [](const Context& c) {
         Explanation noted = c.Rendered(c.rendered.userName, "the user name was not asked");
         if (noted.kind != SourceKind::kSource) noted.detail += "; the component then shows .Default";
         return noted;
       }},
      {"vidHorzRes", [](const Context& c) { return c.Rendered(c.rendered.screen, "the screen was not asked"); }},
      {"vidVertRes", [](const Context& c) { return c.Rendered(c.rendered.screen, "the screen was not asked"); }},
      {"vidColorDepth", [](const Context& c) { return c.Rendered(c.rendered.screen, "the screen was not asked"); }},
      {"monName",
       [](const Context&) {
         return Fixed(SourceKind::kContract, "only the 95/98 family reads the monitor's name; the NT family leaves it empty");
       }},
      {"memTotalPhys", [](const Context& c) { return c.Memory(&MemoryFacts::totalPhysical); }},
      {"memFreePhys", [](const Context& c) { return c.Memory(&MemoryFacts::availablePhysical); }},
      {"memTotalVirtual", [](const Context& c) { return c.Memory(&MemoryFacts::totalVirtual); }},
      {"memFreeVirtual", [](const Context& c) { return c.Memory(&MemoryFacts::availableVirtual); }},
      {"memTotalPageFile", [](const Context& c) { return c.Memory(&MemoryFacts::totalPageFile); }},
      {"memFreePageFile", [](const Context& c) { return c.Memory(&MemoryFacts::availablePageFile); }},
      {"memMemUsage", [](const Context& c) { return c.Memory(&MemoryFacts::load); }},
      {"memPageSize", [](const Context& c) { return c.SystemInfo(&SystemInfoFacts::pageSize); }},
      {"memAllocationGranularity", [](const Context& c) { return c.SystemInfo(&SystemInfoFacts::allocationGranularity); }},
      {"dskMediaPresent", [](const Context& c) { return c.Drive(&VolumeFacts::space); }},
      {"dskDiskCount", [](const Context& c) { return c.DriveListing(); }},
      {"dskSign",
       [](const Context&) { return Fixed(SourceKind::kComponent, "the selected drive: C unless the owner selects another"); }},
      {"dskFreeSpace", [](const Context& c) { return c.Drive(&VolumeFacts::space); }},
      {"dskTotalSpace", [](const Context& c) { return c.Drive(&VolumeFacts::space); }},
      {"dskCompressed", [](const Context& c) { return c.Drive(&VolumeFacts::kind); }},
      {"dskSectorsPerCluster", [](const Context& c) { return c.Drive(&VolumeFacts::space); }},
      {"dskBytesPerSector", [](const Context& c) { return c.Drive(&VolumeFacts::space); }},
      {"dskTotalClusters", [](const Context& c) { return c.Drive(&VolumeFacts::space); }},
      {"dskFileSystem", [](const Context& c) { return c.Drive(&VolumeFacts::kind); }},
      {"dskSerialNumber", [](const Context& c) { return c.Drive(&VolumeFacts::serial); }},
      {"dskVolumeLabel", [](const Context& c) { return c.Drive(&VolumeFacts::label); }},
      {"dskMediaType", [](const Context& c) { return c.DriveListing(); }},
      {"dskAvailableDisks", [](const Context& c) { return c.DriveListing(); }},
      {"biosExtendedInfo",
       [](const Context&) {
         return Fixed(SourceKind::kContract, "the NT family has no extended BIOS text: always empty there");
       }},
  };
  return rules;
}

// What a property adds to the origin of its registry value: the name call
// behind the computer name, the BIOS list the snapshot cannot read as
// text, the setup library before the DirectX key, the driver manager
// without a version resource.
using Refinement = Explanation (*)(const Context&, Explanation placed);

const std::map<std::string_view, Refinement>& Refinements() {
  static const std::map<std::string_view, Refinement> refinements = {
      {"cmpName",
       [](const Context& c, Explanation key) {
         if (key.kind == SourceKind::kSource || c.Empty()) return key;
         return Fixed(SourceKind::kSource, "uname: the node name (the name call, as " + key.detail + ")");
       }},
      {"biosCopyright",
       [](const Context&, Explanation version) {
         if (version.kind != SourceKind::kSource) return version;
         return Fixed(SourceKind::kContract,
                      std::string(reg::kSystemBiosVersion) + " holds " + version.detail +
                          " as a list of texts, as the NT family keeps it; the snapshot reads it as binary data "
                          "only, so the copyright stays empty");
       }},
      {"drxVersion",
       [](const Context&, Explanation registry) {
         registry.detail = "dsetup.dll is not loaded in this process, and " + registry.detail;
         return registry;
       }},
      {"dbODBCVersion",
       [](const Context& c, Explanation library) {
         if (library.kind != SourceKind::kSource || !c.Empty()) return library;
         return Fixed(SourceKind::kNoCounterpart,
                      "the driver manager " + library.detail +
                          " is a Linux library: it has no version resource, which only Windows executables carry");
       }},
  };
  return refinements;
}

// A property's origin: by its own rule, or from the registry value it is
// read from (platform/registry_names.h), refined where it adds to it.
std::optional<Explanation> Explain(const Context& c, std::string_view property) {
  if (const auto rule = Rules().find(property); rule != Rules().end()) return rule->second(c);
  if (const auto* answer = platform::answers::FindPropertyAnswerPlace(property)) return c.Answer(*answer);
  const reg::PropertyValuePlace* place = reg::FindPropertyValuePlace(property);
  if (place == nullptr) return std::nullopt;
  Explanation placed = c.Place(*place);
  const auto refinement = Refinements().find(property);
  return refinement == Refinements().end() ? placed : refinement->second(c, std::move(placed));
}

}  // namespace

std::string_view SourceKindName(SourceKind kind) {
  switch (kind) {
    case SourceKind::kSource: return "source";
    case SourceKind::kMissing: return "missing";
    case SourceKind::kNoCounterpart: return "no Linux counterpart";
    case SourceKind::kContract: return "the platform's contract";
    case SourceKind::kMeasured: return "measured";
    case SourceKind::kComponent: return "the component's own";
  }
  return "source";
}

std::vector<PropertySource> ExplainSources(const sysinfo::TBriselSysInfo& component,
                                           const platform::host::RenderedFacts& rendered, Privacy privacy) {
  std::vector<std::string> secrets;
  std::vector<PropertySource> sources;
  std::vector<ReportedProperty> properties = ReadProperties(component, privacy, &secrets);
  // The drive whose facts the drive properties show.
  char selectedDrive = 0;
  for (const ReportedProperty& property : properties)
    if (property.name == "dskSign") selectedDrive = sysinfo::PropertyValueText(property.value).c_str()[0];
  for (ReportedProperty& property : properties) {
    PropertySource source{property.name, std::move(property.value), SourceKind::kMissing, "no source is known"};
    if (const auto explained = Explain(Context{rendered, source.value, selectedDrive}, source.name)) {
      source.kind = explained->kind;
      source.detail = secrets.empty() ? explained->detail : WithSecretsMarked(explained->detail, secrets);
    }
    sources.push_back(std::move(source));
  }
  return sources;
}

std::vector<std::string> HostFailures(const platform::host::RenderedFacts& rendered) { return rendered.failures; }

std::string PlainSources(const std::vector<PropertySource>& sources, const std::vector<std::string>& failures) {
  std::string out;
  for (const PropertySource& source : sources) {
    out += std::string(source.name) + ": " + PlainText(sysinfo::PropertyValueText(source.value)) + "\n";
    out += "  " + std::string(SourceKindName(source.kind)) + ": " + PlainText(source.detail) + "\n";
  }
  if (!failures.empty()) {
    out += "\nfailures the host went on from:\n";
    for (const std::string& failure : failures) out += "  " + PlainText(failure) + "\n";
  }
  return out;
}

std::string JsonSources(const std::vector<PropertySource>& sources, const std::vector<std::string>& failures) {
  std::string out = "{\n  \"properties\": {";
  const char* separator = "\n    ";
  for (const PropertySource& source : sources) {
    out += separator + JsonString(std::string(source.name)) + ": {\"value\": " + JsonValue(source.value) +
           ", \"kind\": " + JsonString(std::string(SourceKindName(source.kind))) +
           ", \"detail\": " + JsonString(source.detail) + "}";
    separator = ",\n    ";
  }
  out += "\n  },\n  \"failures\": [";
  separator = "\n    ";
  for (const std::string& failure : failures) {
    out += separator + JsonString(failure);
    separator = ",\n    ";
  }
  out += failures.empty() ? "]\n}\n" : "\n  ]\n}\n";
  return out;
}

}  // namespace report
