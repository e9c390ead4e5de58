// Prints every published property of TBriselSysInfo as this machine fills it,
// with further facts of the machine, as metrics, or with where each came from.
#include <unistd.h>

#include <cstdio>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "platform/host/machine/rooted_host_machine.h"
#include "sysinfo/brisel_sys_info.h"
#include "tools/machine_facts.h"
#include "tools/machine_facts_format.h"
#include "tools/openmetrics.h"
#include "tools/processor_survey.h"
#include "tools/report_format.h"
#include "tools/report_output.h"
#include "tools/sources_report.h"

namespace {

constexpr const char* kProgram = "sysinfo-report";

constexpr const char* kUsage =
    "usage: sysinfo-report [--json | --openmetrics] [--sources] [--private] [--output FILE]\n"
    "       sysinfo-report --help | --version\n"
    "Prints every property of the system-information component, one\n"
    "\"name: value\" a line, then, after a blank line, further facts: the\n"
    "core clock of each processor, the counter's rate, the kernel's clock\n"
    "figures and memory in bytes.\n"
    "  --json       one JSON object instead, in the same order\n"
    "  --openmetrics  the facts as metrics in Prometheus' text format\n"
    "  --sources    for every property, where its value came from on this\n"
    "               machine or why it is empty, instead of the facts\n"
    "  --output FILE  write to FILE (a new file put in place in one step,\n"
    "               as node exporter's textfile collector needs) instead\n"
    "               of standard output; a character device or FIFO is\n"
    "               written through, other devices and sockets refused\n"
    "  --private    hide what identifies the machine and its user (names,\n"
    "               address, registration, serials, volume label) behind\n"
    "               \"<private>\", for reports that others will read\n"
    "  -h, --help   print this help and exit\n"
    "  --version    print the program's name and version and exit\n";

struct Options {
  bool json = false;
  bool openMetrics = false;
  bool sources = false;
  const char* output = nullptr;  // standard output without one
  bool hideIdentifying = false;
  bool help = false;
  bool version = false;
  const char* unknown = nullptr;  // the first argument that is no option
};

Options ParseOptions(int argc, char** argv) {
  Options options;
  for (int i = 1; i < argc && options.unknown == nullptr; ++i) {
    const std::string_view argument = argv[i];
    if (argument == "--json") {
      options.json = true;
    } else if (argument == "--openmetrics") {
      options.openMetrics = true;
    } else if (argument == "--sources") {
      options.sources = true;
    } else if (argument == "--output" && i + 1 < argc) {
      options.output = argv[++i];
    } else if (argument == "--private") {
      options.hideIdentifying = true;
    } else if (argument == "--help" || argument == "-h") {
      options.help = true;
    } else if (argument == "--version") {
      options.version = true;
    } else {
      options.unknown = argv[i];
    }
  }
  return options;
}

// Writes `text` to standard output: 0 when all of it reached its
// destination, 1 when a write failed (a full disk, say).
int Print(std::string_view text) {
  std::fwrite(text.data(), 1, text.size(), stdout);
  const bool flushed = std::fflush(stdout) == 0;
  return flushed && std::ferror(stdout) == 0 ? 0 : 1;
}

// Out of memory, the program ends with one line and status 1 rather than
// with the runtime's abort: written without allocating, as nothing more can
// be allocated.
[[noreturn]] void OutOfMemory() {
  constexpr std::string_view kMessage = "sysinfo-report: out of memory\n";
  (void)!::write(STDERR_FILENO, kMessage.data(), kMessage.size());
  ::_exit(1);
}

}  // namespace

int main(int argc, char** argv) {
  std::set_new_handler(OutOfMemory);
  const Options options = ParseOptions(argc, argv);
  if (options.unknown != nullptr) {
    std::fprintf(stderr, "%s: unknown option '%s'\n%s", kProgram, options.unknown, kUsage);
    return 2;
  }
  if (options.json && options.openMetrics) {
    std::fprintf(stderr, "%s: --json and --openmetrics exclude each other\n%s", kProgram, kUsage);
    return 2;
  }
  if (options.sources && options.openMetrics) {
    std::fprintf(stderr, "%s: --sources and --openmetrics exclude each other\n%s", kProgram, kUsage);
    return 2;
  }
  if (options.help) return Print(kUsage);
  if (options.version) return Print(std::string(kProgram) + " " + VELMAR_VERSION + "\n");

  // The core clocks of the other processors are measured while the
  // component's construction busy-waits its one-second calibration on this
  // one; this one's last.
  report::ProcessorSurvey survey;
  const sysinfo::TBriselSysInfo component(nullptr);
  const std::vector<report::CoreClockReading> clocks = survey.Finish();
  const report::Privacy privacy =
      options.hideIdentifying ? report::Privacy::kHideIdentifying : report::Privacy::kShowAll;
  std::string text;
  if (options.sources) {
    const platform::host::RenderedFacts rendered = platform::host::HostRenderedFacts();
    const auto sources = report::ExplainSources(component, rendered, privacy);
    auto failures = report::HostFailures(rendered);
    for (const report::CoreClockReading& clock : clocks)
      if (clock.unmeasured) failures.push_back("cpu" + std::to_string(clock.cpu) + " core clock: " + *clock.unmeasured);
    text = options.json ? report::JsonSources(sources, failures) : report::PlainSources(sources, failures);
  } else if (options.openMetrics) {
    text = report::OpenMetricsReport(
        component, report::CollectMachineFacts(component, clocks, platform::host::HostRenderedFacts()), privacy);
  } else {
    std::vector<std::string> secrets;
    const auto properties = report::ReadProperties(component, privacy, &secrets);
    const std::string published = options.json ? report::JsonReport(properties) : report::PlainReport(properties);
    // The facts beyond the published properties, apart from them.
    text = report::WithFacts(published, options.json,
                             report::CollectMachineFacts(component, clocks, platform::host::HostRenderedFacts()),
                             privacy, secrets);
  }
  if (options.output == nullptr) return Print(text);
  std::string error;
  const report::OutputResult result = report::WriteOutput(options.output, text, error);
  if (result == report::OutputResult::kWritten) return 0;
  std::fprintf(stderr, "%s: %s\n", kProgram, error.c_str());
  return result == report::OutputResult::kRefused ? 2 : 1;
}
