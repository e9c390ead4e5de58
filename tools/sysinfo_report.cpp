// Prints every published property of TBriselSysInfo as this machine fills it,
// with further facts of the machine, as metrics (once, or again and again in
// a file), or with where each came from.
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
#include "tools/report_options.h"
#include "tools/report_output.h"
#include "tools/resident_metrics.h"
#include "tools/sources_report.h"

namespace {

constexpr const char* kProgram = "sysinfo-report";

constexpr const char* kUsage =
    "usage: sysinfo-report [--json | --prometheus | --openmetrics] [--sources] [--private]\n"
    "                      [--output=FILE [--every=SECONDS]]\n"
    "       sysinfo-report --help | --version\n"
    "Prints every property of the system-information component, one\n"
    "\"name: value\" a line, then, after a blank line, further facts: the\n"
    "core clock of each processor, the counter's rate, the kernel's clock\n"
    "figures and memory in bytes.\n"
    "  --json          one JSON object instead, in the same order\n"
    "  --prometheus    the facts as metrics in Prometheus' text format, as\n"
    "                  node exporter's textfile collector reads them\n"
    "  --openmetrics   the facts as metrics in OpenMetrics 1.0, for a server\n"
    "                  that serves them as application/openmetrics-text\n"
    "  --sources       for every property, where its value came from on this\n"
    "                  machine or why it is empty, instead of the facts\n"
    "  --output=FILE   write to FILE (a new file put in place in one step,\n"
    "                  as node exporter's textfile collector needs) instead\n"
    "                  of standard output; a character device or FIFO is\n"
    "                  written through, other devices and sockets refused\n"
    "  --every=SECONDS stay running and write the metrics to FILE again\n"
    "                  every SECONDS (1 to 86400), until stopped\n"
    "  --private       hide what identifies the machine and its user (names,\n"
    "                  address, registration, serials, volume label) behind\n"
    "                  \"<private>\", for reports that others will read\n"
    "  -h, --help      print this help and exit\n"
    "  --version       print the program's name and version and exit\n"
    "Options take their argument after '=' or as the next word.\n";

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

// A usage error: what is wrong, and where to read how it is used.
int UsageError(const std::string& problem) {
  std::fprintf(stderr, "%s: %s\nTry '%s --help' for more information.\n", kProgram, problem.c_str(), kProgram);
  return 2;
}

report::MetricsFormat FormatOf(report::OutputForm form) {
  return form == report::OutputForm::kOpenMetrics ? report::MetricsFormat::kOpenMetrics
                                                  : report::MetricsFormat::kPrometheusText;
}

}  // namespace

int main(int argc, char** argv) {
  std::set_new_handler(OutOfMemory);
  report::ReportOptions options;
  if (std::string problem; !report::ParseReportOptions(argc, argv, options, problem)) return UsageError(problem);
  if (options.help) return Print(kUsage);
  if (options.version) return Print(std::string(kProgram) + " " + VELMAR_VERSION + "\n");

  // The core clocks of the other processors are measured while the
  // component's construction busy-waits its one-second calibration on this
  // one; this one's last.
  report::ProcessorSurvey survey;
  sysinfo::TBriselSysInfo component(nullptr);
  const std::vector<report::CoreClockReading> clocks = survey.Finish();
  const report::Privacy privacy =
      options.hideIdentifying ? report::Privacy::kHideIdentifying : report::Privacy::kShowAll;
  const bool metrics = options.form == report::OutputForm::kPrometheus || options.form == report::OutputForm::kOpenMetrics;
  if (options.everySeconds) {
    return report::WriteMetricsEvery(component, {.output = *options.output,
                                                 .everySeconds = *options.everySeconds,
                                                 .format = FormatOf(options.form),
                                                 .privacy = privacy});
  }
  const bool json = options.form == report::OutputForm::kJson;
  std::string text;
  if (options.sources) {
    // The facts are taken once the properties were read, with the answers
    // of the reads that ask afresh.
    platform::host::RenderedFacts rendered;
    const auto sources = report::ExplainSources(
        component, [&] { return rendered = platform::host::HostRenderedFacts(); }, privacy);
    auto failures = report::HostFailures(rendered);
    for (const report::CoreClockReading& clock : clocks)
      if (clock.unmeasured) failures.push_back("cpu" + std::to_string(clock.cpu) + " core clock: " + *clock.unmeasured);
    text = json ? report::JsonSources(sources, failures) : report::PlainSources(sources, failures);
  } else if (metrics) {
    text = report::MetricsReport(component,
                                 report::CollectMachineFacts(component, clocks, platform::host::HostRenderedFacts()),
                                 FormatOf(options.form), privacy);
  } else {
    std::vector<std::string> secrets;
    const auto properties = report::ReadProperties(component, privacy, &secrets);
    const std::string published = json ? report::JsonReport(properties) : report::PlainReport(properties);
    // The facts beyond the published properties, apart from them.
    text = report::WithFacts(published, json,
                             report::CollectMachineFacts(component, clocks, platform::host::HostRenderedFacts()),
                             privacy, secrets);
  }
  if (!options.output) return Print(text);
  std::string error;
  const report::OutputResult result = report::WriteOutput(*options.output, text, error);
  if (result == report::OutputResult::kWritten) return 0;
  std::fprintf(stderr, "%s: %s\n", kProgram, error.c_str());
  return result == report::OutputResult::kRefused ? 2 : 1;
}
