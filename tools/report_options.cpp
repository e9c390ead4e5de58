/*
 * Turns the command line into ReportOptions, or into one line saying what is wrong with it.
 * ParseReportOptions lets getopt_long walk argv against the table kOptions, filling the options as
 * each is met, and checks the combinations once all are read. The helpers above it serve mainly
 * the messages, turning an option's value, its word or a form back into text the user will
 * recognise. getopt_long keeps its state in globals (optind, optarg, optopt), so two parses must
 * not run at the same time.
 */
#include "tools/report_options.h"

#include <getopt.h>

#include <charconv>
#include <string_view>

namespace report {
namespace {

// Values from 1000 up cannot collide with a short option's character or with the ':' and '?' that
// getopt_long returns. kHelp is 'h' so that -h and --help reach the same case.
enum Option : int {
  kJson = 1000,
  kPrometheus,
  kOpenMetrics,
  kSources,
  kPrivate,
  kOutput,
  kEvery,
  kVersion,
  kHelp = 'h',
};

// The all-null entry ends the table for getopt_long; loops over the table must skip its null name.
constexpr option kOptions[] = {
    {"json", no_argument, nullptr, kJson},
    {"prometheus", no_argument, nullptr, kPrometheus},
    {"openmetrics", no_argument, nullptr, kOpenMetrics},
    {"sources", no_argument, nullptr, kSources},
    {"private", no_argument, nullptr, kPrivate},
    {"output", required_argument, nullptr, kOutput},
    {"every", required_argument, nullptr, kEvery},
    {"help", no_argument, nullptr, kHelp},
    {"version", no_argument, nullptr, kVersion},
    {nullptr, 0, nullptr, 0},
};

std::string LongName(int value) {
  for (const option& o : kOptions)
    if (o.name != nullptr && o.val == value) return std::string("--") + o.name;
  return "-" + std::string(1, static_cast<char>(value));
}

// The option word as given, without an argument after "=".
std::string Given(const char* word) {
  const std::string_view text = word;
  return std::string(text.substr(0, text.find('=')));
}

// How many long options `given` ("--pr") is the start of.
int Abbreviating(std::string_view given) {
  // A bare "--" would otherwise count as the start of every option. "--pr" gives 2, for prometheus
  // and private.
  if (!given.starts_with("--") || given.size() == 2) return 0;
  given.remove_prefix(2);
  int count = 0;
  for (const option& o : kOptions)
    if (o.name != nullptr && std::string_view(o.name).starts_with(given)) ++count;
  return count;
}

std::optional<unsigned> Seconds(std::string_view text) {
  unsigned value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // from_chars takes no sign or leading space and reports overflow; the check of `end` refuses
  // trailing text, as in "10s".
  if (text.empty() || error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  if (value == 0 || value > kLongestInterval) return std::nullopt;
  return value;
}

const char* FormOption(OutputForm form) {
  switch (form) {
    case OutputForm::kJson: return "--json";
    case OutputForm::kPrometheus: return "--prometheus";
    case OutputForm::kOpenMetrics: return "--openmetrics";
    case OutputForm::kPlain: break;
  }
  return "";
}

}  // namespace

// On false, `options` may hold what was read before the error. getopt_long may also reorder the
// words of argv.
bool ParseReportOptions(int argc, char** argv, ReportOptions& options, std::string& problem) {
  options = {};
  // getopt_long keeps its place between calls: 0 starts it afresh. Its own
  // messages are off; the problems are said here, in one line each.
  optind = 0;
  opterr = 0;
  const auto chooseForm = [&](OutputForm form) {
    // kPlain stands for no form chosen yet, so giving the same form twice is accepted.
    if (options.form != OutputForm::kPlain && options.form != form) {
      problem = std::string(FormOption(options.form)) + " and " + FormOption(form) + " exclude each other";
      return false;
    }
    options.form = form;
    return true;
  };
  for (;;) {
    const int previous = optind;
    // The leading ':' makes a missing argument come back as ':' instead of '?', which gives it its
    // own message.
    const int value = getopt_long(argc, argv, ":h", kOptions, nullptr);
    if (value == -1) break;
    // The word getopt_long stopped at: the one before optind, or, for a
    // short option inside a group, the one it is still in.
    const char* word = argv[optind > previous ? optind - 1 : previous];
    switch (value) {
      case kJson:
        if (!chooseForm(OutputForm::kJson)) return false;
        break;
      case kPrometheus:
        if (!chooseForm(OutputForm::kPrometheus)) return false;
        break;
      case kOpenMetrics:
        if (!chooseForm(OutputForm::kOpenMetrics)) return false;
        break;
      case kSources: options.sources = true; break;
      case kPrivate: options.hideIdentifying = true; break;
      case kOutput:
        // "--output=" counts as an argument for getopt_long, though an empty one.
        if (*optarg == '\0') {
          problem = "option '--output' needs a file name";
          return false;
        }
        options.output = optarg;
        break;
      case kEvery:
        options.everySeconds = Seconds(optarg);
        if (!options.everySeconds) {
          problem = "option '--every' needs a whole number of seconds from 1 to " + std::to_string(kLongestInterval) +
                    ", not '" + optarg + "'";
          return false;
        }
        break;
      case kHelp: options.help = true; break;
      case kVersion: options.version = true; break;
      case ':':
        problem = "option '" + LongName(optopt) + "' needs an argument";
        return false;
      default:
        // '?': an unknown or ambiguous option, or an argument given to one
        // that takes none.
        if (optopt != 0 && optopt != '?' && std::string_view(word).find('=') != std::string_view::npos) {
          problem = "option '" + LongName(optopt) + "' takes no argument";
        } else if (optopt != 0 && optopt < 256 && std::string_view(word).substr(0, 2) != "--") {
          problem = "unknown option '-" + std::string(1, static_cast<char>(optopt)) + "'";
        } else if (Abbreviating(Given(word)) > 1) {
          problem = "option '" + Given(word) + "' is ambiguous";
        } else {
          problem = "unknown option '" + Given(word) + "'";
        }
        return false;
    }
  }
  // Words that are no options end up behind the options, from optind on.
  if (optind < argc) {
    problem = "unexpected argument '" + std::string(argv[optind]) + "'";
    return false;
  }
  // Help and version skip the checks of combinations below, but not the errors found above.
  if (options.help || options.version) return true;
  if (options.sources && (options.form == OutputForm::kPrometheus || options.form == OutputForm::kOpenMetrics)) {
    problem = std::string("--sources and ") + FormOption(options.form) + " exclude each other";
    return false;
  }
  // Checked after the loop, so the order in which the options were given does not matter.
  if (options.everySeconds) {
    if (options.form != OutputForm::kPrometheus && options.form != OutputForm::kOpenMetrics) {
      problem = "--every writes metrics: it needs --prometheus or --openmetrics";
      return false;
    }
    if (!options.output) {
      problem = "--every needs --output FILE to write to";
      return false;
    }
  }
  return true;
}

}  // namespace report
