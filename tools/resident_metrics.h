// The metrics written again and again by one process: the component is
// constructed once (its snapshot, and the one-second calibration of the
// counter), and every interval the facts that change (each processor's
// clock, the kernel's frequencies and throttle counts, memory, the selected
// drive's space) are read afresh and the file is replaced in one step.
#pragma once

#include <string>

#include "sysinfo/brisel_sys_info.h"
#include "tools/openmetrics.h"
#include "tools/report_format.h"

namespace report {

struct ResidentSettings {
  std::string output;
  unsigned everySeconds = 60;
  MetricsFormat format = MetricsFormat::kPrometheusText;
  Privacy privacy = Privacy::kShowAll;
  // How many files to write before returning; 0 for no end. A test's bound.
  unsigned long writes = 0;
};

// Writes at once, then on a fixed schedule every `everySeconds` (a write
// that comes late does not move the ones after it; intervals missed
// altogether, as over a suspend, are skipped), each as --output writes
// (WriteOutput). A file that cannot be written is said on standard error
// and tried again at the next interval; a path no report may go to is said
// and returns 2 at once. Returns 0 once SIGTERM or SIGINT asks it to stop,
// which never cuts a write short, or after `writes` files.
int WriteMetricsEvery(sysinfo::TBriselSysInfo& component, const ResidentSettings& settings);

}  // namespace report
