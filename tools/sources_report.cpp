#include "tools/sources_report.h"

#include <functional>
#include <map>
#include <variant>

#include "platform/host/facts/registry_places.h"
#include "platform/host/facts/source_root.h"
#include "sysinfo/property_table.h"

namespace report {
namespace {

namespace reg = platform::reg;
using platform::host::SourceNote;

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
  const std::vector<SourceNote>& notes;
  const sysinfo::PropertyValue& value;

  bool Empty() const {
    if (const auto* text = std::get_if<std::string>(&value)) return text->empty();
    return false;
  }
  bool Zero() const {
    return std::visit(
        [](const auto& v) {
          using T = std::decay_t<decltype(v)>;
          if constexpr (std::is_same_v<T, std::string>)
            return v.empty();
          else
            return v == T{};
        },
        value);
  }

  // The last note of a fact: its source, or why it is missing; `unasked`
  // where the host noted nothing (the snapshot never reached the fact).
  Explanation Noted(std::string_view fact, std::string_view unasked) const {
    if (const SourceNote* note = platform::host::LastNoteOf(notes, fact))
      return {note->found ? SourceKind::kSource : SourceKind::kMissing, note->text};
    return {SourceKind::kMissing, std::string(unasked)};
  }

  // A registry value: absent on every Linux machine, with the reason, or as noted.
  Explanation Registry(std::string_view key, std::string_view valueName) const {
    const std::string path = RegistryPlace(key, valueName);
    if (const auto* absent = platform::host::FindAbsentValue(key, valueName))
      return {SourceKind::kNoCounterpart, path + " is absent: " + std::string(absent->reason)};
    Explanation noted = Noted(platform::host::RegistryFact(key, valueName), "the snapshot did not reach " + path);
    noted.detail = noted.kind == SourceKind::kSource ? noted.detail + " (" + path + ")" : path + " is absent: " + noted.detail;
    return noted;
  }

  // A value that reads 0xFFFFFFFF says so.
  Explanation Memory(std::string_view fact) const {
    Explanation noted = Noted(fact, "the snapshot did not ask for the memory status");
    const auto* number = std::get_if<sysinfo::Integer>(&value);
    if (noted.kind == SourceKind::kSource && number != nullptr && *number == -1)
      noted.detail += "; above 4 GiB, it reads 0xFFFFFFFF, as the platform's 32-bit field reports an overflow";
    return noted;
  }
};

using Rule = std::function<Explanation(const Context&)>;

Explanation Fixed(SourceKind kind, std::string detail) { return {kind, std::move(detail)}; }

// A multimedia device: the ALSA cards, and whether they have one of the kind.
Rule Sound(std::string_view kind) {
  return [kind](const Context& c) {
    Explanation noted = c.Noted("ALSA", "the snapshot did not ask for the sound devices");
    if (noted.kind == SourceKind::kSource && c.Empty())
      return Fixed(SourceKind::kMissing, noted.detail + ", none with " + std::string(kind));
    return noted;
  };
}

const std::map<std::string_view, Rule>& Rules() {
  using namespace platform::host;
  static const std::string processorKey = std::string(reg::kFirstProcessorKey);
  static const std::string networkKey = std::string(reg::kFirstNetworkCardKey);
  static const std::map<std::string_view, Rule> rules = {
      {"Name", [](const Context&) { return Fixed(SourceKind::kComponent, "the component's name, given by its owner"); }},
      {"Tag", [](const Context&) { return Fixed(SourceKind::kComponent, "a number for the component's owner"); }},
      {"About", [](const Context&) { return Fixed(SourceKind::kComponent, "the component's own text"); }},
      {"cmpName",
       [](const Context& c) {
         Explanation key = c.Registry(reg::kComputerNameKey, reg::kComputerName);
         if (key.kind == SourceKind::kSource || c.Empty()) return key;
         return Fixed(SourceKind::kSource, "uname: the node name (the name call, as " + key.detail + ")");
       }},
      {"cmpIPAddress",
       [](const Context&) {
         return Fixed(SourceKind::kMeasured, "the resolver, asked for this host's name at each read (gethostbyname)");
       }},
      {"cmpLastBoot",
       [](const Context&) {
         return Fixed(SourceKind::kMeasured,
                      "the local time less the time since the machine started (the time-stamp counter's count), at "
                      "the snapshot");
       }},
      {"cmpBootTime",
       [](const Context&) {
         return Fixed(SourceKind::kMeasured, "the time-stamp counter's count since the machine started, at the snapshot");
       }},
      {"cpuArchitecture", [](const Context&) { return Fixed(SourceKind::kSource, "uname: the machine"); }},
      {"cpuType", [](const Context&) { return Fixed(SourceKind::kSource, "CPUID leaf 1: the processor's family"); }},
      {"cpuActiveMask",
       [](const Context&) { return Fixed(SourceKind::kSource, "sched_getaffinity: the processors this process may use"); }},
      {"cpuNumber",
       [](const Context&) { return Fixed(SourceKind::kSource, "sched_getaffinity: the processors this process may use"); }},
      {"cpuLevel", [](const Context&) { return Fixed(SourceKind::kSource, "CPUID leaf 1: the display family"); }},
      {"cpuRevision",
       [](const Context&) { return Fixed(SourceKind::kSource, "CPUID leaf 1: the display model and stepping"); }},
      {"cpuVendor", [](const Context& c) { return c.Registry(processorKey, reg::kVendorIdentifier); }},
      {"cpuVendorID", [](const Context& c) { return c.Registry(processorKey, reg::kIdentifier); }},
      {"cpuSpeed",
       [](const Context&) {
         return Fixed(SourceKind::kMeasured, "the time-stamp counter across a 50 ms sleep, at each read");
       }},
      {"osMajorVersion", [](const Context& c) { return c.Noted("GetVersionExA", "the version was not asked"); }},
      {"osMinorVersion", [](const Context& c) { return c.Noted("GetVersionExA", "the version was not asked"); }},
      {"osBuildNumber", [](const Context& c) { return c.Noted("GetVersionExA", "the version was not asked"); }},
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
         if (!c.Zero()) return Fixed(SourceKind::kSource, "/proc/sys/vm/mmap_min_addr");
         return Fixed(SourceKind::kMissing, SourceRoot().WhyUnread("/proc/sys/vm/mmap_min_addr"));
       }},
      {"osMaxApplicationAddress",
       [](const Context& c) {
         if (c.Zero()) return Fixed(SourceKind::kMissing, SourceRoot().WhyUnread("/proc/cpuinfo"));
         return Fixed(SourceKind::kSource,
                      "/proc/cpuinfo (address sizes): the end of user space less 1; for a 64-bit process the "
                      "32-bit field reads 0xFFFFFFFF");
       }},
      {"osVersionName", [](const Context& c) { return c.Registry(reg::kNtCurrentVersionKey, reg::kCurrentType); }},
      {"osUser",
       [](const Context& c) {
         Explanation noted = c.Noted("GetUserNameA", "the user name was not asked");
         if (noted.kind != SourceKind::kSource) noted.detail += "; the component then shows .Default";
         return noted;
       }},
      {"osSerial", [](const Context& c) { return c.Registry(reg::kNtCurrentVersionKey, reg::kProductId); }},
      {"osRegOrg",
       [](const Context& c) { return c.Registry(reg::kNtCurrentVersionKey, reg::kRegisteredOrganization); }},
      {"osRegUser", [](const Context& c) { return c.Registry(reg::kNtCurrentVersionKey, reg::kRegisteredOwner); }},
      {"osTimeZone", [](const Context& c) { return c.Registry(reg::kTimeZoneKey, reg::kStandardName); }},
      {"vidAdapter",
       [](const Context& c) {
         Explanation device = c.Registry(reg::kVideoMapKey, reg::kVideoDevice);
         if (device.kind != SourceKind::kSource) return device;
         return c.Registry(kAdapterKeyNote, reg::kHardwareAdapterString);
       }},
      {"vidDAC", [](const Context& c) { return c.Registry(kAdapterKeyNote, reg::kHardwareDacType); }},
      {"vidChip",
       [](const Context& c) {
         Explanation device = c.Registry(reg::kVideoMapKey, reg::kVideoDevice);
         if (device.kind != SourceKind::kSource) return device;
         return c.Registry(kAdapterKeyNote, reg::kHardwareChipType);
       }},
      {"vidMemory",
       [](const Context& c) {
         Explanation device = c.Registry(reg::kVideoMapKey, reg::kVideoDevice);
         if (device.kind != SourceKind::kSource) return device;
         return c.Registry(kAdapterKeyNote, reg::kHardwareMemorySize);
       }},
      {"vidHorzRes", [](const Context& c) { return c.Noted("GetDC", "the screen was not asked"); }},
      {"vidVertRes", [](const Context& c) { return c.Noted("GetDC", "the screen was not asked"); }},
      {"vidColorDepth", [](const Context& c) { return c.Noted("GetDC", "the screen was not asked"); }},
      {"sndAdapter", [](const Context& c) { return c.Registry(kSoundKeyNote, reg::kDeviceDesc); }},
      {"sndWaveIn", Sound("a capture device")},
      {"sndWaveOut", Sound("a playback device")},
      {"sndMIDIIn", Sound("a MIDI input")},
      {"sndMIDIOut", Sound("a MIDI output")},
      {"sndAUX",
       [](const Context&) {
         return Fixed(SourceKind::kNoCounterpart, "Linux has no auxiliary audio devices (the CD player's line)");
       }},
      {"sndMixer", Sound("control elements")},
      {"prnName",
       [](const Context& c) {
         Explanation printers = c.Noted("EnumPrintersA", "the printers were not asked");
         // The server asked, where the host noted it.
         const SourceNote* server = platform::host::LastNoteOf(c.notes, "CUPS server");
         const bool asked = server != nullptr && server->found;
         const std::string on = asked ? " (CUPS on " + server->text + ")" : "";
         if (printers.kind != SourceKind::kSource)
           return Fixed(printers.kind, printers.detail + (asked              ? " on " + server->text
                                                          : server != nullptr ? ": " + server->text
                                                                              : ""));
         const SourceNote* standard = platform::host::LastNoteOf(c.notes, "GetDefaultPrinterA");
         if (standard != nullptr && standard->found) return Fixed(SourceKind::kSource, standard->text + on);
         return Fixed(SourceKind::kSource, printers.detail + "; none is the default, so the first is shown" + on);
       }},
      {"monName",
       [](const Context&) {
         return Fixed(SourceKind::kContract, "only the 95/98 family reads the monitor's name; the NT family leaves it empty");
       }},
      {"memTotalPhys", [](const Context& c) { return c.Memory("GlobalMemoryStatus physical"); }},
      {"memFreePhys", [](const Context& c) { return c.Memory("GlobalMemoryStatus physical"); }},
      {"memTotalVirtual", [](const Context& c) { return c.Memory("GlobalMemoryStatus address space"); }},
      {"memFreeVirtual", [](const Context& c) { return c.Memory("GlobalMemoryStatus address space"); }},
      {"memTotalPageFile", [](const Context& c) { return c.Memory("GlobalMemoryStatus page file"); }},
      {"memFreePageFile", [](const Context& c) { return c.Memory("GlobalMemoryStatus page file"); }},
      {"memMemUsage", [](const Context& c) { return c.Memory("GlobalMemoryStatus physical"); }},
      {"memPageSize", [](const Context&) { return Fixed(SourceKind::kSource, "sysconf(_SC_PAGESIZE)"); }},
      {"memAllocationGranularity",
       [](const Context&) { return Fixed(SourceKind::kSource, "sysconf(_SC_PAGESIZE): Linux maps memory in pages"); }},
      {"dskMediaPresent", [](const Context& c) { return c.Noted("GetDiskFreeSpaceA", "no drive was selected"); }},
      {"dskDiskCount", [](const Context& c) { return c.Noted("GetDriveTypeA", "the drives were not listed"); }},
      {"dskSign",
       [](const Context&) { return Fixed(SourceKind::kComponent, "the selected drive: C unless the owner selects another"); }},
      {"dskFreeSpace", [](const Context& c) { return c.Noted("GetDiskFreeSpaceA", "no drive was selected"); }},
      {"dskTotalSpace", [](const Context& c) { return c.Noted("GetDiskFreeSpaceA", "no drive was selected"); }},
      {"dskCompressed", [](const Context& c) { return c.Noted("GetVolumeInformationA", "no drive was selected"); }},
      {"dskSectorsPerCluster", [](const Context& c) { return c.Noted("GetDiskFreeSpaceA", "no drive was selected"); }},
      {"dskBytesPerSector", [](const Context& c) { return c.Noted("GetDiskFreeSpaceA", "no drive was selected"); }},
      {"dskTotalClusters", [](const Context& c) { return c.Noted("GetDiskFreeSpaceA", "no drive was selected"); }},
      {"dskFileSystem", [](const Context& c) { return c.Noted("GetVolumeInformationA", "no drive was selected"); }},
      {"dskSerialNumber", [](const Context& c) { return c.Noted("volume serial number", "no drive was selected"); }},
      {"dskVolumeLabel", [](const Context& c) { return c.Noted("volume label", "no drive was selected"); }},
      {"dskMediaType", [](const Context& c) { return c.Noted("GetDriveTypeA", "the drives were not listed"); }},
      {"dskAvailableDisks", [](const Context& c) { return c.Noted("GetDriveTypeA", "the drives were not listed"); }},
      {"biosName", [](const Context& c) { return c.Registry(reg::kSystemKey, reg::kIdentifier); }},
      {"biosCopyright",
       [](const Context& c) {
         Explanation version = c.Registry(reg::kSystemKey, reg::kSystemBiosVersion);
         if (version.kind != SourceKind::kSource) return version;
         return Fixed(SourceKind::kContract,
                      "SystemBiosVersion holds " + version.detail +
                          " as a list of texts, as the NT family keeps it; the snapshot reads it as binary data "
                          "only, so the copyright stays empty");
       }},
      {"biosExtendedInfo",
       [](const Context&) {
         return Fixed(SourceKind::kContract, "the NT family has no extended BIOS text: always empty there");
       }},
      {"biosDate", [](const Context& c) { return c.Registry(reg::kSystemKey, reg::kSystemBiosDate); }},
      {"biosVideoVersion", [](const Context& c) { return c.Registry(reg::kSystemKey, reg::kVideoBiosVersion); }},
      {"biosVideoDate", [](const Context& c) { return c.Registry(reg::kSystemKey, reg::kVideoBiosDate); }},
      {"drxVersion",
       [](const Context& c) {
         Explanation registry = c.Registry(reg::kDirectXKey, reg::kVersion);
         registry.detail = "dsetup.dll is not loaded in this process, and " + registry.detail;
         return registry;
       }},
      {"netAdapter", [](const Context& c) { return c.Registry(networkKey, reg::kDescription); }},
      {"dbODBCVersion",
       [](const Context& c) {
         Explanation library = c.Registry(reg::kOdbcFileListKey, reg::kOdbc32Dll);
         if (library.kind != SourceKind::kSource || !c.Empty()) return library;
         return Fixed(SourceKind::kNoCounterpart,
                      "the driver manager " + library.detail +
                          " is a Linux library: it has no version resource, which only Windows executables carry");
       }},
      {"dbBDEVersion", [](const Context& c) { return c.Registry(reg::kDatabaseEngineKey, reg::kDllPath); }},
  };
  return rules;
}

bool IsFailureFact(std::string_view fact) {
  return fact.starts_with("registry area ") || fact.starts_with("read ") || fact == "SetPriorityClass" ||
         fact == "GetPriorityClass" || fact == "GetThreadPriority" || fact == "QueryPerformanceCounter" ||
         fact == "ReadLinearMemory";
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
                                           const std::vector<SourceNote>& notes, Privacy privacy) {
  std::vector<std::string> secrets;
  std::vector<PropertySource> sources;
  for (ReportedProperty& property : ReadProperties(component, privacy, &secrets)) {
    PropertySource source{property.name, std::move(property.value), SourceKind::kMissing, "no source is known"};
    const auto rule = Rules().find(source.name);
    if (rule != Rules().end()) {
      const Explanation explained = rule->second(Context{notes, source.value});
      source.kind = explained.kind;
      source.detail = secrets.empty() ? explained.detail : WithSecretsMarked(explained.detail, secrets);
    }
    sources.push_back(std::move(source));
  }
  return sources;
}

std::vector<std::string> HostFailures(const std::vector<SourceNote>& notes) {
  std::vector<std::string> failures;
  for (const SourceNote& note : notes)
    if (!note.found && IsFailureFact(note.fact)) failures.push_back(note.fact + ": " + note.text);
  return failures;
}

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
