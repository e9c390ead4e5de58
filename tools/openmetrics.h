// The report as metrics in the Prometheus text exposition format, and the
// atomic file write that node exporter's textfile collector needs.
#pragma once

#include <string>
#include <string_view>

#include "sysinfo/brisel_sys_info.h"
#include "tools/machine_facts.h"
#include "tools/report_format.h"

namespace report {

// One info metric, velmar_machine_info, with the machine's text facts as
// labels (host name, operating system, processor vendor and identifier,
// adapters), followed by gauges in base units: the counter's rate, each
// processor's core clock and kernel frequencies, memory, the selected
// drive's sizes and the uptime; the kernel's throttle counts are counters.
// A figure the machine has no source for is left out, and a metric without
// any figure is left out with its HELP and TYPE lines. A private report
// hides in the labels what the plain report hides.
std::string OpenMetricsReport(const sysinfo::TBriselSysInfo& component, const MachineFacts& facts,
                              Privacy privacy = Privacy::kShowAll);

// `text` as the inside of a quoted label value: backslash, double quote and
// line feed escaped as the format requires. The format demands UTF-8, so
// valid UTF-8 passes through and every other byte is read as the Latin-1
// character of that value (as the JSON report reads it) and written as that
// character's UTF-8; no byte is dropped and the file stays valid.
std::string LabelValue(std::string_view text);

// Seconds in a duration text of the component ("1 Day, 2 Hours, 3 Minutes,
// 4 Seconds."); false where the text is no such duration.
bool DurationSeconds(std::string_view text, double& seconds);

// Writes `content` to `path` so that a reader sees the old file or the new
// one, never a part: a temporary file in the same folder is written, synced,
// given mode 0644 and renamed over `path`. Other files of the folder are not
// touched. On failure the old file stays as it was, the temporary file is
// removed, and `error` says what failed.
bool WriteFileAtomically(const std::string& path, std::string_view content, std::string& error);

}  // namespace report
