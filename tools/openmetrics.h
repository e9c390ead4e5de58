// The report as metrics, in Prometheus' text format or in OpenMetrics, and
// the atomic file write that node exporter's textfile collector needs.
#pragma once

#include <string>
#include <string_view>

#include "sysinfo/brisel_sys_info.h"
#include "tools/machine_facts.h"
#include "tools/report_format.h"

namespace report {

// The two forms the metrics are written in: Prometheus' text format, which
// node exporter's textfile collector reads, and OpenMetrics 1.0, for a
// server that scrapes the output itself (served as
// application/openmetrics-text): family names without a counter's "_total",
// an info type, units, and "# EOF" at the end.
enum class MetricsFormat { kPrometheusText, kOpenMetrics };

// One info metric, velmar_machine_info, with the machine's text facts as
// labels (host name, operating system, processor vendor and identifier,
// adapters), followed by gauges in base units: the counter's rate, each
// processor's core clock and the kernel's frequencies (named as node
// exporter names the same files), the machine's memory, the selected
// drive's sizes and the machine's boot time; the kernel's throttle counts
// are counters, one for each core and each package. A figure the machine
// has no source for is left out, and a metric without any figure is left
// out with its descriptors. A private report hides in the labels what the
// plain report hides.
std::string MetricsReport(const sysinfo::TBriselSysInfo& component, const MachineFacts& facts, MetricsFormat format,
                          Privacy privacy = Privacy::kShowAll);

// `text` as the inside of a quoted label value: backslash, double quote and
// line feed escaped as the format requires. The format demands UTF-8, so
// valid UTF-8 passes through and every other byte is read as the Latin-1
// character of that value (as the JSON report reads it) and written as that
// character's UTF-8; no byte is dropped and the file stays valid.
std::string LabelValue(std::string_view text);

// Writes `content` to `path` so that a reader sees the old file or the new
// one, never a part: a temporary file in the same folder is written, synced,
// given mode 0644 and renamed over `path`. Other files of the folder are not
// touched. On failure the old file stays as it was, the temporary file is
// removed, and `error` says what failed.
bool WriteFileAtomically(const std::string& path, std::string_view content, std::string& error);

}  // namespace report
