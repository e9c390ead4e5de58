// Prints the report of a recorded machine as sysinfo-report prints it on
// this one: recorded-report FOLDER [--json | --prometheus | --openmetrics] [--sources].
// FOLDER is a machine's folder below tests/fixtures/machines; its
// expected.txt is what this prints with no option.
#include <cstdio>
#include <exception>
#include <string_view>

#include "tests/recorded/recorded_machine.h"

int main(int argc, char** argv) {
  constexpr const char* kUsage = "usage: recorded-report FOLDER [--json | --prometheus | --openmetrics] [--sources]\n";
  if (argc < 2) {
    std::fputs(kUsage, stderr);
    return 2;
  }
  velmar::recorded::ReportOptions options;
  for (int i = 2; i < argc; ++i) {
    const std::string_view argument = argv[i];
    if (argument == "--json") {
      options.json = true;
    } else if (argument == "--prometheus") {
      options.prometheus = true;
    } else if (argument == "--openmetrics") {
      options.openMetrics = true;
    } else if (argument == "--sources") {
      options.sources = true;
    } else {
      std::fprintf(stderr, "recorded-report: unknown option '%s'\n%s", argv[i], kUsage);
      return 2;
    }
  }
  try {
    const std::string text =
        velmar::recorded::RecordedReport(velmar::recorded::LoadRecordedMachine(argv[1]), options);
    std::fwrite(text.data(), 1, text.size(), stdout);
    return std::fflush(stdout) == 0 && std::ferror(stdout) == 0 ? 0 : 1;
  } catch (const std::exception& failure) {
    std::fprintf(stderr, "recorded-report: %s\n", failure.what());
    return 1;
  }
}
