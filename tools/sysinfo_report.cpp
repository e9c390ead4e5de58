// Prints every published property of TBriselSysInfo as this machine fills it.
#include <cstdio>
#include <cstring>
#include <string>

#include "sysinfo/brisel_sys_info.h"
#include "tools/report_format.h"

namespace {

constexpr const char* kUsage =
    "usage: sysinfo-report [--json]\n"
    "  Prints every property of the system-information component, one\n"
    "  \"name: value\" a line, or with --json as one JSON object.\n";

}  // namespace

int main(int argc, char** argv) {
  bool json = false;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--json") == 0) {
      json = true;
    } else if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
      std::fputs(kUsage, stdout);
      return 0;
    } else {
      std::fprintf(stderr, "sysinfo-report: unknown option '%s'\n%s", argv[i], kUsage);
      return 2;
    }
  }
  sysinfo::TBriselSysInfo component(nullptr);
  const std::string report = json ? report::JsonReport(component) : report::PlainReport(component);
  std::fwrite(report.data(), 1, report.size(), stdout);
  return std::fflush(stdout) == 0 ? 0 : 1;
}
