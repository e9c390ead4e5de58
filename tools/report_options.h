// The report tool's command line, read as GNU programs read theirs
// (getopt_long): long options with their argument after "=" or as the next
// word, unambiguous abbreviations, "--" ending the options. Reading it does
// nothing else; what the options ask for is done by the program.
#pragma once

#include <optional>
#include <string>

namespace report {

enum class OutputForm { kPlain, kJson, kPrometheus, kOpenMetrics };

struct ReportOptions {
  OutputForm form = OutputForm::kPlain;
  bool sources = false;
  bool hideIdentifying = false;
  std::optional<std::string> output;  // standard output without one
  // Resident: the metrics written afresh every so many seconds.
  std::optional<unsigned> everySeconds;
  bool help = false;
  bool version = false;
};

// The longest interval --every takes: a day.
constexpr unsigned kLongestInterval = 86'400;

// The options of `argv`; false with `problem` set to the one line that says
// what is wrong ("option '--output' needs an argument") where the command
// line is no valid one.
bool ParseReportOptions(int argc, char** argv, ReportOptions& options, std::string& problem);

}  // namespace report
