#include "tools/openmetrics.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <optional>
#include <set>
#include <tuple>
#include <utility>
#include <variant>
#include <vector>

#include "tools/machine_facts_format.h"

namespace report {
namespace {

// A sample value: the shortest text that reads back as the same double,
// without an exponent below 10^21 (so 2800000000, not 2.8e+09).
std::string Number(double value) {
  char text[64];
  const auto format = std::fabs(value) < 1e21 ? std::chars_format::fixed : std::chars_format::general;
  const auto result = std::to_chars(text, text + sizeof text, value, format);
  // to_chars writes no terminating null, so the end of the text comes from the pointer it returns.
  return std::string(text, result.ptr);
}

// Integers skip the double form, which would round counts above 2^53.
std::string Number(std::uint64_t value) { return std::to_string(value); }

using Labels = std::vector<std::pair<std::string_view, std::string>>;

// The value is already formatted here, so writing a family does not depend on whether it was a
// double or an integer.
struct Sample {
  Labels labels;
  std::string value;
};

enum class Kind { kGauge, kCounter, kInfo };

// One metric family: its descriptors and its samples. A family without
// samples writes nothing. `name` is the family's name as OpenMetrics gives
// it; a counter's samples add "_total" to it and an info's "_info", and
// Prometheus' text format, which knows neither the family names nor the
// info type, names the family as its samples and calls an info a gauge.
struct Family {
  std::string_view name;
  Kind kind;
  std::string_view unit;  // the name's last word ("hertz", "bytes") or none
  std::string_view help;
  std::vector<Sample> samples;

  // An absent, infinite or NaN value adds no sample, while 0 does. The type of the optional picks
  // the overload, so callers wrap constants as std::optional<double>(1); a bare number converts to
  // either type and would be ambiguous.
  void Add(Labels labels, std::optional<double> value) {
    if (value && std::isfinite(*value)) samples.push_back({std::move(labels), Number(*value)});
  }
  void Add(Labels labels, std::optional<std::uint64_t> value) {
    if (value) samples.push_back({std::move(labels), Number(*value)});
  }

  std::string SampleName() const {
    switch (kind) {
      case Kind::kCounter: return std::string(name) + "_total";
      case Kind::kInfo: return std::string(name) + "_info";
      case Kind::kGauge: break;
    }
    return std::string(name);
  }

  void WriteTo(std::string& out, MetricsFormat format) const {
    if (samples.empty()) return;
    const std::string sampleName = SampleName();
    const bool open = format == MetricsFormat::kOpenMetrics;
    const std::string described = open ? std::string(name) : sampleName;
    const std::string_view type = kind == Kind::kCounter ? "counter" : kind == Kind::kInfo && open ? "info" : "gauge";
    out += "# HELP " + described + " " + std::string(help) + "\n";
    out += "# TYPE " + described + " " + std::string(type) + "\n";
    if (open && !unit.empty()) out += "# UNIT " + described + " " + std::string(unit) + "\n";
    for (const Sample& sample : samples) {
      out += sampleName;
      if (!sample.labels.empty()) {
        out += '{';
        const char* separator = "";
        for (const auto& [label, value] : sample.labels) {
          out += separator + std::string(label) + "=\"" + LabelValue(value) + "\"";
          separator = ",";
        }
        out += '}';
      }
      out += " " + sample.value + "\n";
    }
  }
};

// The properties as the report shows them, looked up by name.
class Properties {
 public:
  // `hidden` receives the texts a private report hid.
  Properties(const sysinfo::TBriselSysInfo& component, Privacy privacy, std::vector<std::string>& hidden)
      : properties_(ReadProperties(component, privacy, &hidden)) {}

  // An unknown name gives an empty text, the same as a property that is empty. Values that are not
  // strings are formatted as the plain report formats them.
  std::string Text(std::string_view name) const {
    const sysinfo::PropertyValue* value = Find(name);
    if (value == nullptr) return "";
    if (const auto* text = std::get_if<std::string>(value)) return *text;
    return sysinfo::PropertyValueText(*value);
  }

  // Only the three numeric types give a figure. Text, including the mark a private report puts in
  // place of a value, gives none, so the metric is left out rather than written as 0.
  std::optional<double> Figure(std::string_view name) const {
    const sysinfo::PropertyValue* value = Find(name);
    if (value == nullptr) return std::nullopt;
    if (const auto* x = std::get_if<sysinfo::Extended>(value)) return static_cast<double>(*x);
    if (const auto* n = std::get_if<sysinfo::Integer>(value)) return *n;
    if (const auto* w = std::get_if<sysinfo::Word>(value)) return *w;
    return std::nullopt;
  }

  // Returns '\0' both for an unknown name and for a value that is not a character; the caller
  // reads that as no drive.
  sysinfo::Char Letter(std::string_view name) const {
    const sysinfo::PropertyValue* value = Find(name);
    const auto* c = value != nullptr ? std::get_if<sysinfo::Char>(value) : nullptr;
    return c != nullptr ? *c : '\0';
  }

 private:
  // The pointer stays valid as long as this object, because the list is not changed after
  // construction.
  const sysinfo::PropertyValue* Find(std::string_view name) const {
    const auto found = std::find_if(properties_.begin(), properties_.end(),
                                    [&](const ReportedProperty& property) { return property.name == name; });
    return found != properties_.end() ? &found->value : nullptr;
  }

  std::vector<ReportedProperty> properties_;
};

// The argument's type carries the unit: a double is taken as megahertz, an unsigned integer as
// kilohertz. Passing kilohertz as a double would scale them by 1e6 instead of 1e3. An absent value
// stays absent.
std::optional<double> Hertz(std::optional<double> megahertz) {
  if (!megahertz) return std::nullopt;
  return *megahertz * 1e6;
}

// 800000 kHz becomes 800000000 Hz.
std::optional<double> Hertz(std::optional<std::uint64_t> kilohertz) {
  if (!kilohertz) return std::nullopt;
  return static_cast<double>(*kilohertz) * 1e3;
}

}  // namespace

std::string LabelValue(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size();) {
    // Unsigned, because plain char may be signed and the shift and masks below need the value 0 to
    // 255.
    const auto c = static_cast<unsigned char>(text[i]);
    if (c == '\\' || c == '"') {
      out += '\\';
      out += static_cast<char>(c);
      ++i;
    } else if (c == '\n') {
      out += "\\n";
      ++i;
    } else if (const std::size_t length = Utf8SequenceLength(text, i); length > 0) {
      // A whole sequence is copied at once, so its later bytes are never mistaken for stray ones.
      // ASCII counts as a sequence of one byte, so a tab or carriage return also passes here
      // unchanged.
      out.append(text, i, length);
      i += length;
    } else {
      // A byte of 0x80 and above that starts no sequence: its Latin-1
      // character, U+0080 to U+00FF, in two bytes of UTF-8.
      out += static_cast<char>(0xC0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3F));
      ++i;
    }
  }
  return out;
}

std::string MetricsReport(const sysinfo::TBriselSysInfo& component, const MachineFacts& facts, MetricsFormat format,
                          Privacy privacy) {
  // The kernel's texts are marked as the plain report marks them.
  std::vector<std::string> secrets;
  const Properties properties(component, privacy, secrets);

  Family info{"velmar_machine", Kind::kInfo, "", "The machine's text facts as labels; the value is always 1.", {}};
  info.Add({{"hostname", properties.Text("cmpName")},
            {"os", properties.Text("osVersionName")},
            {"os_version", properties.Text("osMajorVersion") + "." + properties.Text("osMinorVersion") + "." +
                               properties.Text("osBuildNumber")},
            {"cpu_vendor", properties.Text("cpuVendor")},
            {"cpu_identifier", properties.Text("cpuVendorID")},
            {"video_adapter", properties.Text("vidAdapter")},
            {"sound_adapter", properties.Text("sndAdapter")},
            {"network_adapter", properties.Text("netAdapter")}},
           std::optional<double>(1));

  Family counterRate{"velmar_tsc_rate_hertz", Kind::kGauge, "hertz",
                     "Rate of the time-stamp counter, from the component's one-second calibration.", {}};
  counterRate.Add({}, facts.counterRateHz);
  Family constantRate{"velmar_tsc_constant_rate", Kind::kGauge, "",
                      "1 where the time-stamp counter runs at a constant rate whatever the cores' clock, 0 where it "
                      "follows the clock.",
                      {}};
  if (facts.counterConstantRate) constantRate.Add({}, std::optional<double>(*facts.counterConstantRate ? 1 : 0));

  // The kernel's figures under the names node exporter gives the same
  // files: "scaling" for the cpufreq driver's settings, plain "frequency"
  // for the hardware's limits.
  Family coreClock{"velmar_cpu_core_clock_hertz", Kind::kGauge, "hertz",
                   "Clock the processor's core reaches while it runs the measurement, pinned to it.", {}};
  Family scaling{"velmar_cpu_scaling_frequency_hertz", Kind::kGauge, "hertz",
                 "The cpufreq driver's current frequency of the processor (scaling_cur_freq).", {}};
  Family scalingMinimum{"velmar_cpu_scaling_frequency_min_hertz", Kind::kGauge, "hertz",
                        "The lowest frequency the cpufreq driver may set (scaling_min_freq).", {}};
  Family scalingMaximum{"velmar_cpu_scaling_frequency_max_hertz", Kind::kGauge, "hertz",
                        "The highest frequency the cpufreq driver may set (scaling_max_freq).", {}};
  Family hardwareMinimum{"velmar_cpu_frequency_min_hertz", Kind::kGauge, "hertz",
                         "The processor's lowest frequency (cpuinfo_min_freq).", {}};
  Family hardwareMaximum{"velmar_cpu_frequency_max_hertz", Kind::kGauge, "hertz",
                         "The processor's highest frequency (cpuinfo_max_freq).", {}};
  Family base{"velmar_cpu_base_frequency_hertz", Kind::kGauge, "hertz",
              "The processor's base frequency, as the kernel gives it (base_frequency).", {}};
  Family scalingInfo{"velmar_cpu_scaling", Kind::kInfo, "",
                     "The processor's cpufreq driver and governor as labels; the value is always 1.", {}};
  Family coreThrottles{"velmar_cpu_core_throttles", Kind::kCounter, "",
                       "Thermal throttle events of the core since the machine started.", {}};
  Family packageThrottles{"velmar_cpu_package_throttles", Kind::kCounter, "",
                          "Thermal throttle events of the package since the machine started.", {}};
  const auto kernelText = [&](const std::optional<std::string>& text) {
    return text ? WithSecretsMarked(*text, secrets) : std::string();
  };
  // Every processor of a core shows the core's count, every processor of a
  // package the package's: each is written once, for its core or package,
  // so that a sum counts each event once. Without the kernel's topology
  // there is no telling which processors share a count, and it is left out.
  std::set<std::pair<std::uint64_t, std::uint64_t>> coresSeen;
  std::set<std::uint64_t> packagesSeen;
  for (const ProcessorClockFacts& processor : facts.processors) {
    const auto cpu = [&] { return Labels{{"cpu", std::to_string(processor.cpu)}}; };
    coreClock.Add(cpu(), Hertz(processor.coreClockMHz));
    scaling.Add(cpu(), Hertz(processor.kernelCurrentKHz));
    scalingMinimum.Add(cpu(), Hertz(processor.kernelMinimumKHz));
    scalingMaximum.Add(cpu(), Hertz(processor.kernelMaximumKHz));
    hardwareMinimum.Add(cpu(), Hertz(processor.hardwareMinimumKHz));
    hardwareMaximum.Add(cpu(), Hertz(processor.hardwareMaximumKHz));
    base.Add(cpu(), Hertz(processor.kernelBaseKHz));
    if (processor.governor || processor.kernelDriver)
      scalingInfo.Add({{"cpu", std::to_string(processor.cpu)},
                       {"driver", kernelText(processor.kernelDriver)},
                       {"governor", kernelText(processor.governor)}},
                      std::optional<double>(1));
    if (!processor.packageId) continue;
    const std::string package = std::to_string(*processor.packageId);
    if (processor.coreThrottleEvents && processor.coreId &&
        coresSeen.insert({*processor.packageId, *processor.coreId}).second)
      coreThrottles.Add({{"core", std::to_string(*processor.coreId)}, {"package", package}},
                        processor.coreThrottleEvents);
    if (processor.packageThrottleEvents && packagesSeen.insert(*processor.packageId).second)
      packageThrottles.Add({{"package", package}}, processor.packageThrottleEvents);
  }

  // The machine's memory; the process's own address space is no machine
  // figure and is not exported.
  std::vector<Family> memory;
  if (facts.memory) {
    const platform::host::MemoryFacts& m = *facts.memory;
    const std::tuple<std::string_view, std::string_view, std::optional<std::uint64_t>> figures[] = {
        {"velmar_memory_physical_total_bytes", "Physical memory in all.", m.totalPhysical.value},
        {"velmar_memory_physical_available_bytes", "Physical memory available.", m.availablePhysical.value},
        {"velmar_memory_page_file_total_bytes", "Memory that may be committed in all.", m.totalPageFile.value},
        {"velmar_memory_page_file_available_bytes", "Memory that may still be committed.", m.availablePageFile.value},
    };
    // A figure without a source leaves its family without samples.
    for (const auto& [name, help, bytes] : figures) {
      memory.push_back({name, Kind::kGauge, "bytes", help, {}});
      memory.back().Add({}, bytes);
    }
  }

  Family driveSize{"velmar_drive_size_bytes", Kind::kGauge, "bytes", "Size of the selected drive.", {}};
  Family driveFree{"velmar_drive_free_bytes", Kind::kGauge, "bytes", "Free space of the selected drive.", {}};
  if (const sysinfo::Char letter = properties.Letter("dskSign"); letter != '\0') {
    const Labels drive = {{"drive", std::string(1, letter)}, {"filesystem", properties.Text("dskFileSystem")}};
    driveSize.Add(drive, properties.Figure("dskTotalSpace"));
    driveFree.Add(drive, properties.Figure("dskFreeSpace"));
  }

  Family bootTime{"velmar_boot_time_seconds", Kind::kGauge, "seconds",
                  "When the machine started, in seconds since 1970 (UTC), as the kernel keeps it.", {}};
  bootTime.Add({}, facts.bootTimeSeconds);
  Family readingTime{"velmar_reading_time_seconds", Kind::kGauge, "seconds",
                     "When these figures were read, in seconds since 1970 (UTC); it tells one reading from the next.",
                     {}};
  readingTime.Add({}, facts.readingTimeSeconds);

  std::string out;
  for (const Family* family :
       {&info, &counterRate, &constantRate, &coreClock, &scaling, &scalingMinimum, &scalingMaximum, &hardwareMinimum,
        &hardwareMaximum, &base, &scalingInfo, &coreThrottles, &packageThrottles})
    family->WriteTo(out, format);
  for (const Family& family : memory) family.WriteTo(out, format);
  for (const Family* family : {&driveSize, &driveFree, &bootTime, &readingTime}) family->WriteTo(out, format);
  if (format == MetricsFormat::kOpenMetrics) out += "# EOF\n";
  return out;
}

bool WriteFileAtomically(const std::string& path, std::string_view content, std::string& error) {
  const std::size_t slash = path.rfind('/');
  // "a.prom" gives ".", "/a.prom" gives "/" and "/x/a.prom" gives "/x".
  const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  if (name.empty()) {
    error = path + ": no file name";
    return false;
  }
  // A name that starts with a dot and does not end in the target's suffix:
  // node exporter's textfile collector reads *.prom files only, so it never
  // sees the file half written.
  std::string temporary = (folder == "/" ? "" : folder) + "/." + name + ".XXXXXX";
  // mkstemp replaces the six X in place, so it needs the string's own buffer. The file lies in the
  // target's folder because rename cannot cross file systems.
  const int fd = ::mkstemp(temporary.data());
  if (fd < 0) {
    error = "cannot create a temporary file in " + folder + ": " + std::strerror(errno);
    return false;
  }
  const auto fail = [&](const std::string& what) {
    // errno is read before close and unlink, which could overwrite it.
    error = what + ": " + std::strerror(errno);
    ::close(fd);
    ::unlink(temporary.c_str());
    return false;
  };
  for (std::size_t written = 0; written < content.size();) {
    // write may take only part of the data, so the next round goes on from `written`.
    const ssize_t n = ::write(fd, content.data() + written, content.size() - written);
    if (n < 0 && errno == EINTR) continue;
    // A result of 0 counts as a failure too, as otherwise the loop might never end.
    if (n <= 0) return fail("cannot write " + temporary);
    written += static_cast<std::size_t>(n);
  }
  // mkstemp creates the file with mode 0600, which a collector running as another user could not
  // read.
  if (::fchmod(fd, 0644) != 0) return fail("cannot set the mode of " + temporary);
  // The data must be on disk before the rename, or a crash could leave the new name on an
  // incomplete file.
  if (::fsync(fd) != 0) return fail("cannot write " + temporary);
  // Not handled through `fail`, which would close the descriptor a second time.
  if (::close(fd) != 0) {
    error = "cannot write " + temporary + ": " + std::strerror(errno);
    ::unlink(temporary.c_str());
    return false;
  }
  // Up to this call the old file has not been touched.
  if (::rename(temporary.c_str(), path.c_str()) != 0) {
    error = "cannot replace " + path + ": " + std::strerror(errno);
    ::unlink(temporary.c_str());
    return false;
  }
  // The rename itself is on disk once the folder is synced; a folder that
  // cannot be synced leaves the new file in place all the same.
  if (const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); dir >= 0) {
    ::fsync(dir);
    ::close(dir);
  }
  return true;
}

}  // namespace report
