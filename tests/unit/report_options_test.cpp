// The report tool's command line: each form of an option, and every usage
// error named in one line.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tools/report_options.h"

namespace {

using report::OutputForm;
using report::ReportOptions;

// What one call of the parser leaves behind: its verdict, the options as far as they were filled,
// and the message. A test can look at any of the three after a single Parse.
struct Parsed {
  bool ok;
  ReportOptions options;
  std::string problem;
};

// Builds the argument vector as main receives it: the program's name first, then the given words,
// then a null pointer that the count leaves out. Parse({"--json"}) passes a count of 2 and three
// pointers.
Parsed Parse(const std::vector<std::string>& given) {
  std::vector<std::string> words = {"sysinfo-report"};
  words.reserve(given.size() + 1);
  for (const std::string& word : given) words.push_back(word);
  std::vector<char*> argv;
  // The pointers are taken only once `words` is complete. A short string may keep its characters
  // inside the object, so growing the vector afterwards could leave earlier pointers dangling.
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  ReportOptions options;
  std::string problem;
  const bool ok = report::ParseReportOptions(static_cast<int>(words.size()), argv.data(), options, problem);
  return {ok, std::move(options), std::move(problem)};
}

TEST(ReportOptions, EachFormOfAnOptionReadsAlike) {
  const std::vector<std::vector<std::string>> forms = {
      {"--prometheus", "--output=/tmp/m.prom", "--every=60"},
      {"--prometheus", "--output", "/tmp/m.prom", "--every", "60"},
      {"--every", "60", "--output", "/tmp/m.prom", "--prometheus"},
      // Unambiguous abbreviations, as GNU programs take them.
      {"--prom", "--out=/tmp/m.prom", "--ev", "60"},
  };
  for (const auto& words : forms) {
    const Parsed parsed = Parse(words);
    // Stops at the first form that fails, since its options would say nothing useful, and shows
    // the parser's own message.
    ASSERT_TRUE(parsed.ok) << parsed.problem;
    EXPECT_EQ(parsed.options.form, OutputForm::kPrometheus);
    EXPECT_EQ(parsed.options.output, "/tmp/m.prom");
    EXPECT_EQ(parsed.options.everySeconds, 60u);
  }
  EXPECT_EQ(Parse({"--openmetrics"}).options.form, OutputForm::kOpenMetrics);
  EXPECT_EQ(Parse({"--json", "--sources", "--private"}).options.form, OutputForm::kJson);
  EXPECT_TRUE(Parse({"--json", "--sources", "--private"}).options.hideIdentifying);
  EXPECT_TRUE(Parse({"-h"}).options.help);
  EXPECT_TRUE(Parse({"--version"}).options.version);
  // "--" ends the options; a file name may start with a dash.
  EXPECT_EQ(Parse({"--output", "-report.txt"}).options.output, "-report.txt");
  // Without --every the interval is absent, which is distinct from any number of seconds.
  EXPECT_FALSE(Parse({}).options.everySeconds.has_value());
  // Repeating one form is no conflict; only two different forms exclude each other, as the next
  // test's cases show.
  EXPECT_EQ(Parse({"--json", "--json"}).options.form, OutputForm::kJson);
}

// Compares the whole message, so a change of wording in the parser must be made here too. The rows
// with a bad --every value also give --prometheus and --output, which leaves the value as the only
// thing wrong.
TEST(ReportOptions, UsageErrorsSayWhatIsWrong) {
  struct Case {
    std::vector<const char*> words;
    const char* problem;
  } const cases[] = {
      {{"--output"}, "option '--output' needs an argument"},
      {{"--json", "--output"}, "option '--output' needs an argument"},
      {{"--output="}, "option '--output' needs a file name"},
      {{"--every"}, "option '--every' needs an argument"},
      {{"--bogus"}, "unknown option '--bogus'"},
      {{"--bogus=1"}, "unknown option '--bogus'"},
      {{"-x"}, "unknown option '-x'"},
      {{"--JSON"}, "unknown option '--JSON'"},
      {{"--pr"}, "option '--pr' is ambiguous"},
      {{"--json=yes"}, "option '--json' takes no argument"},
      {{"extra"}, "unexpected argument 'extra'"},
      {{"--json", "--", "--private"}, "unexpected argument '--private'"},
      {{"--json", "--openmetrics"}, "--json and --openmetrics exclude each other"},
      {{"--prometheus", "--openmetrics"}, "--prometheus and --openmetrics exclude each other"},
      {{"--sources", "--prometheus"}, "--sources and --prometheus exclude each other"},
      {{"--every=0", "--prometheus", "--output=m"}, "option '--every' needs a whole number of seconds from 1 to 86400, not '0'"},
      {{"--every=86401", "--prometheus", "--output=m"},
       "option '--every' needs a whole number of seconds from 1 to 86400, not '86401'"},
      {{"--every=1.5", "--prometheus", "--output=m"},
       "option '--every' needs a whole number of seconds from 1 to 86400, not '1.5'"},
      {{"--every=60", "--output=m"}, "--every writes metrics: it needs --prometheus or --openmetrics"},
      {{"--every=60", "--prometheus"}, "--every needs --output FILE to write to"},
  };
  for (const Case& c : cases) {
    // The range constructor turns each C string into the std::string that Parse takes.
    const Parsed parsed = Parse(std::vector<std::string>(c.words.begin(), c.words.end()));
    EXPECT_FALSE(parsed.ok) << c.problem;
    EXPECT_EQ(parsed.problem, c.problem);
  }
  // The longest interval is taken.
  EXPECT_EQ(Parse({"--every=86400", "--openmetrics", "--output=m"}).options.everySeconds, 86'400u);
}

}  // namespace
