/*
 * Turns the recorded answers in a machine's answers.txt into a RecordedMachine and prints the
 * report that machine would give. LoadRecordedMachine fills the structure through AnswersReader.
 * RecordedReport then builds a FakeMachine, scripts it, and lays a RecordedHost over it, which
 * mixes the recorded tree and answers with scripted services. The host's services must be
 * installed before the component is read, and both the scripted machine and the recording have to
 * outlive the host, which keeps pointers and a reference to them.
 */
#include "tests/recorded/recorded_machine.h"

#include <sys/statvfs.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string_view>

#include "sysinfo/brisel_sys_info.h"
#include "tests/recorded/recorded_sources.h"
#include "tools/machine_facts.h"
#include "tools/machine_facts_format.h"
#include "tools/openmetrics.h"
#include "tools/report_format.h"
#include "tools/sources_report.h"

namespace velmar::recorded {
namespace {

using platform::CpuidResult;
using platform::DWORD;

// Strips spaces and tabs only. Text made of nothing else gives an empty string, which Read uses to
// recognise blank lines.
std::string Trimmed(std::string_view text) {
  const auto first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  const auto last = text.find_last_not_of(" \t");
  return std::string(text.substr(first, last - first + 1));
}

// The fields of "a | b | c".
std::vector<std::string> Fields(std::string_view text) {
  // There is one more field than there are bars, so an empty text still gives one empty field, and
  // "a||b" gives "a", "" and "b". Empty fields are kept so that callers can check the count.
  std::vector<std::string> fields;
  while (true) {
    const auto bar = text.find('|');
    fields.push_back(Trimmed(text.substr(0, bar)));
    if (bar == std::string_view::npos) return fields;
    text.remove_prefix(bar + 1);
  }
}

// Reads answers.txt line by line, naming the file and line of whatever
// does not read.
class AnswersReader {
 public:
  explicit AnswersReader(std::string path) : path_(std::move(path)) {}

  // Puts the place in front of the message, as in "answers.txt:7: ...". While line_ is still 0, as
  // when the file cannot be opened, the path stands alone.
  [[noreturn]] void Fail(const std::string& what) const {
    throw std::runtime_error(path_ + (line_ > 0 ? ":" + std::to_string(line_) : std::string()) + ": " + what);
  }

  // The whole text must be used up by the conversion: "12x" stops after 2 of its 3 characters and
  // fails. Text that std::stoul throws on, whether it is no number or too large, ends in the same
  // message.
  unsigned long Number(const std::string& text, int base = 10) const {
    std::size_t used = 0;
    unsigned long value = 0;
    try {
      value = std::stoul(text, &used, base);
    } catch (const std::exception&) {
      used = 0;
    }
    if (used == 0 || used != text.size()) Fail("\"" + text + "\" is no number");
    return value;
  }

  // This member hides the free function of the same name, hence the qualified call below. Checking
  // the exact count here lets Answer index the fields without further tests.
  std::vector<std::string> Fields(const std::string& value, std::size_t count) const {
    auto fields = recorded::Fields(value);
    if (fields.size() != count) Fail("expected " + std::to_string(count) + " fields separated by \"|\"");
    return fields;
  }

  void Read(RecordedMachine& machine) {
    std::ifstream in(path_);
    if (!in) Fail("cannot be read");
    std::string text;
    line_ = 0;
    while (std::getline(in, text)) {
      ++line_;
      // Skipped lines have already been counted, so reported line numbers match the file. A
      // comment needs its "#" in the first column; an indented one is read as an answer.
      if (Trimmed(text).empty() || text.starts_with('#')) continue;
      // The first colon followed by a space splits the line, so a value may hold more of them. An
      // empty value still needs the space after its colon, or the line is refused.
      const auto colon = text.find(": ");
      if (colon == std::string::npos) Fail("expected \"name: value\"");
      Answer(machine, text.substr(0, colon), Trimmed(std::string_view(text).substr(colon + 2)));
    }
  }

 private:
  // Stores one answer by its name. A repeated single value replaces the earlier one, while cards,
  // their streams and print queues are appended in file order.
  void Answer(RecordedMachine& m, const std::string& name, const std::string& value) {
    if (name == "cpuVendor") {
      // RecordedHost::Processor copies exactly twelve bytes of this string into three registers,
      // so another length is refused while the line can still be named.
      if (value.size() != 12) Fail("a CPUID vendor has 12 characters");
      m.vendor = value;
    } else if (name == "cpuidSignature") {
      // Read as hexadecimal, with or without a leading 0x.
      m.direct.cpuidSignature = static_cast<DWORD>(Number(value, 16));
    } else if (name == "unameRelease") {
      m.direct.release = value;
    } else if (name == "unameNodename") {
      m.direct.nodename = value;
    } else if (name == "unameMachine") {
      m.direct.machine = value;
    } else if (name == "processors") {
      const unsigned long count = Number(value);
      // The answer is a count, not a list: 4 gives processors 0, 1, 2 and 3, in place of whatever
      // the set held before.
      m.direct.allowedProcessors.clear();
      for (unsigned i = 0; i < count; ++i) m.direct.allowedProcessors.push_back(i);
    } else if (name == "pageSize") {
      m.direct.pageSize = Number(value);
    } else if (name == "user") {
      m.user = value;
    } else if (name == "screen") {
      // Leaves width, height and depth at 0; RecordedHost takes a width of 0 to mean that there is
      // no screen.
      if (value == "none") return;
      const auto fields = Fields(value, 3);
      m.width = static_cast<int>(Number(fields[0]));
      m.height = static_cast<int>(Number(fields[1]));
      m.depth = static_cast<int>(Number(fields[2]));
    } else if (name == "statvfs") {
      const auto fields = Fields(value, 5);
      // Keyed by mount point, the first field. The other four follow the order of the members of
      // Statistics, so reordering that struct would silently swap the figures.
      m.statistics[fields[0]] = {Number(fields[1]), Number(fields[2]), Number(fields[3]), Number(fields[4])};
    } else if (name == "alsaVersion") {
      m.sound.driverVersion = value;
    } else if (name == "alsaKernelRelease") {
      m.sound.kernelRelease = value;
    } else if (name == "alsaCard") {
      const auto fields = Fields(value, 6);
      platform::host::AlsaCard card;
      card.index = static_cast<int>(Number(fields[0]));
      card.id = fields[1];
      card.driver = fields[2];
      card.name = fields[3];
      card.mixerName = fields[4];
      card.controls = static_cast<int>(Number(fields[5]));
      m.sound.cards.push_back(card);
    } else if (name == "alsaPlayback" || name == "alsaCapture") {
      // Stream lines name no card; they belong to the latest alsaCard line above them, so their
      // order in the file matters.
      if (m.sound.cards.empty()) Fail(name + " before the first alsaCard");
      const auto fields = Fields(value, 3);
      auto& card = m.sound.cards.back();
      (name == "alsaPlayback" ? card.playback : card.capture)
          .push_back({static_cast<int>(Number(fields[0])), fields[1], fields[2]});
    } else if (name == "cups") {
      if (value != "running" && value != "none") Fail("cups is \"running\" or \"none\"");
      m.printers.reached = value == "running";
    } else if (name == "cupsQueue") {
      const auto fields = Fields(value, 2);
      m.printers.queues.push_back({fields[0], fields[1]});
    } else if (name == "cupsDefault") {
      m.printers.defaultQueue = value;
    } else {
      // An unknown name is an error rather than ignored, so a misspelt answer cannot leave a
      // default in the report unnoticed.
      Fail("no answer is called \"" + name + "\"");
    }
  }

  std::string path_;
  int line_ = 0;
};

}  // namespace

std::string MachinesFolder() { return std::string(VELMAR_FIXTURES) + "/machines"; }

std::vector<std::string> RecordedMachineNames(const std::string& machinesFolder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(machinesFolder))
    if (entry.is_directory()) names.push_back(entry.path().filename().string());
  // Directory iteration has no specified order; sorting makes the list the same on each file
  // system.
  std::sort(names.begin(), names.end());
  return names;
}

RecordedMachine LoadRecordedMachine(const std::string& folder) {
  RecordedMachine machine;
  machine.folder = folder;
  machine.name = std::filesystem::path(folder).filename().string();
  // Defaults for recordings that do not give these two. They are set before Read so that
  // unameMachine and pageSize lines override them.
  machine.direct.machine = "x86_64";
  machine.direct.pageSize = 4096;
  AnswersReader(folder + "/answers.txt").Read(machine);
  return machine;
}

void Script(platform::fake::FakeMachine& scripted) {
  using namespace platform;
  scripted.regional.settings[LOCALE_SSHORTDATE] = "dd.MM.yyyy";
  scripted.regional.settings[LOCALE_STIMEFORMAT] = "HH:mm:ss";
  scripted.clock.now = {2026, 12, 2, 22, 12, 0, 0, 0};
  scripted.processor.stampsPerSecond = 2'000'000'000.0L;
  // 10,801 is 3 * 3,600 + 1 seconds, and the second factor repeats stampsPerSecond above. Change
  // both together, or the uptime is no longer 3 h 1 s.
  scripted.processor.stampAtStart = 10'801ull * 2'000'000'000ull;  // up 3 h 1 s
  scripted.kernel.nowNanoseconds = 0;
}

// The recorded processor's identity on CPUID leaves 0 and 1; the counter
// and every other leaf are the scripted processor's.
class RecordedHost::Processor final : public platform::ProcessorInstructions {
 public:
  Processor(platform::ProcessorInstructions& counter, const std::string& vendor, DWORD signature)
      : counter_(counter), signature_(signature) {
    // CPUID spreads the vendor over EBX, EDX and ECX, in that order and not alphabetically:
    // "abcdefghijkl" puts "abcd" in ebx, "efgh" in edx and "ijkl" in ecx.
    std::memcpy(&leaf0_.ebx, vendor.data(), 4);
    std::memcpy(&leaf0_.edx, vendor.data() + 4, 4);
    std::memcpy(&leaf0_.ecx, vendor.data() + 8, 4);
  }
  // The scripted processor is asked on every leaf, even on leaf 0 where its answer is dropped.
  CpuidResult CPUID(DWORD leaf) override {
    CpuidResult result = counter_.CPUID(leaf);
    if (leaf == 0) {
      // EAX of leaf 0 is the highest basic leaf the processor offers, here 32.
      leaf0_.eax = 0x20;
      return leaf0_;
    }
    // Only the signature in EAX is the recording's; the other three registers of leaf 1 stay as
    // scripted.
    if (leaf == 1) result.eax = signature_;
    return result;
  }
  std::uint64_t RDTSC() override { return counter_.RDTSC(); }

 private:
  platform::ProcessorInstructions& counter_;
  CpuidResult leaf0_;
  DWORD signature_;
};

// The initialisers run in the order the members are declared, and host_ comes last because it is
// given pointers to the processor, sound and printer sources made before it. The statistics
// function captures this, which is one reason the class cannot be copied.
RecordedHost::RecordedHost(platform::fake::FakeMachine& scripted, const RecordedMachine& recorded)
    : processor_(std::make_unique<Processor>(scripted.processor, recorded.vendor, recorded.direct.cpuidSignature)),
      recorded_(recorded),
      root_(recorded.folder),
      sound_(std::make_unique<velmar::testing::RecordedAlsa>(recorded.sound)),
      printers_(std::make_unique<velmar::testing::RecordedCups>(recorded.printers)),
      host_(root_, platform::host::DirectSources{
                       .kernel = &scripted.kernel,
                       .processor = processor_.get(),
                       .regional = &scripted.regional,
                       .clock = &scripted.clock,
                       .modules = &scripted.modules,
                       .firmware = &scripted.firmware,
                       .sockets = &scripted.sockets,
                       .accounts = &scripted.accounts,
                       .display = &scripted.display,
                       .ask = [direct = recorded.direct] { return direct; },
                       .sound = sound_.get(),
                       .printers = printers_.get(),
                       .statistics =
                           [this](const std::string& mountPoint, struct statvfs& out) {
                             const auto found = recorded_.statistics.find(mountPoint);
                             // A mount point without a statvfs line fails like a refused call, and
                             // out is left untouched.
                             if (found == recorded_.statistics.end()) return false;
                             // Cleared first, so that the fields a recording does not hold, such
                             // as the inode counts, read 0 and not leftovers.
                             out = {};
                             // Block counts are in units of f_frsize: 1,000 blocks of 4,096 bytes
                             // make 4,096,000 bytes.
                             out.f_frsize = out.f_bsize = found->second.fragmentSize;
                             out.f_blocks = found->second.blocks;
                             // The recording holds one figure for both, so no blocks appear as
                             // reserved for root.
                             out.f_bavail = out.f_bfree = found->second.available;
                             out.f_namemax = found->second.nameMax;
                             return true;
                           },
                   }) {
  // These lines write into the caller's FakeMachine, so a second RecordedHost over the same one
  // would replace this screen and user.
  scripted.display.hasScreen = recorded.width != 0;  // no X server on a machine recorded without one
  scripted.display.width = recorded.width;
  scripted.display.height = recorded.height;
  scripted.display.bitsPerPixel = recorded.depth;
  scripted.accounts.userName = recorded.user;
}

// Defined here because Processor is incomplete in the header, and the unique_ptr needs its full
// type to delete it.
RecordedHost::~RecordedHost() = default;

std::string RecordedReport(const RecordedMachine& recorded, ReportOptions options) {
  // These two are globals that outlast a call; clearing them keeps a report from depending on what
  // ran earlier in the process.
  sysinfo::SetupModuleHandle = nullptr;
  sysinfo::SetupGetVersionEntry = nullptr;
  platform::fake::FakeMachine scripted;
  Script(scripted);
  // Declared after scripted and before installed, so that on return the installation ends first,
  // then the host goes, and last the scripted machine it points into.
  RecordedHost host(scripted, recorded);
  const platform::ScopedMachine installed(host.Services());
  const sysinfo::TBriselSysInfo component(nullptr);
  const report::Privacy privacy = report::Privacy::kShowAll;
  // What this machine's services rendered for its snapshot.
  const platform::host::RenderedFacts rendered = host.Host().Rendered();
  // Where several options are set, sources wins, then prometheus, then openMetrics. The json
  // option only chooses the form of the sources list and of the plain report.
  if (options.sources) {
    const auto sources = report::ExplainSources(component, rendered, privacy);
    const auto failures = report::HostFailures(rendered);
    return options.json ? report::JsonSources(sources, failures) : report::PlainSources(sources, failures);
  }
  report::MachineFacts facts = report::CollectMachineFacts(component, rendered, host.Root());
  // The recording has no time of its own reading; the output of a recorded
  // machine is the same on every run.
  facts.readingTimeSeconds.reset();
  if (options.prometheus) return report::MetricsReport(component, facts, report::MetricsFormat::kPrometheusText, privacy);
  if (options.openMetrics) return report::MetricsReport(component, facts, report::MetricsFormat::kOpenMetrics, privacy);
  std::vector<std::string> secrets;
  // Fills secrets as a side effect, so it has to run before WithFacts, which takes that list.
  const auto properties = report::ReadProperties(component, privacy, &secrets);
  const std::string published = options.json ? report::JsonReport(properties) : report::PlainReport(properties);
  return report::WithFacts(published, options.json, facts, privacy, secrets);
}

}  // namespace velmar::recorded
