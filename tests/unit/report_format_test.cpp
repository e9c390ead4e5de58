// The report tool's text and JSON renderings.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "platform/fake/fake_machine.h"
#include "sysinfo/property_table.h"
#include "tools/report_format.h"

namespace {

TEST(JsonString, EscapesWhatJsonRequiresAndKeepsEveryByte) {
  const std::pair<std::string, std::string> cases[] = {
      {"", R"("")"},
      {"plain text", R"("plain text")"},
      {"say \"hi\" \\ there", R"("say \"hi\" \\ there")"},
      {"tab\tnew\nline\x01\x7f", R"("tab\u0009new\u000aline\u0001\u007f")"},
      {"caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80", "\"caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80\""},
      // Bytes that are not UTF-8: each one escaped as the Latin-1 character of its value.
      {"caf\xe9", R"("caf\u00e9")"},
      {"\xc3", R"("\u00c3")"},
      {"\xc0\x80", R"("\u00c0\u0080")"},
      {"\xed\xa0\x80", R"("\u00ed\u00a0\u0080")"},
      {"\xf5\x80\x80\x80", R"("\u00f5\u0080\u0080\u0080")"},
      {"\xe2\x82", R"("\u00e2\u0082")"},
      {std::string("nul\0byte", 8), R"("nul\u0000byte")"},
  };
  for (const auto& [text, json] : cases) EXPECT_EQ(report::JsonString(text), json);
}

class ReportTest : public ::testing::Test {
 protected:
  platform::fake::FakeMachine machine;
  sysinfo::TBriselSysInfo component{nullptr};
};

TEST_F(ReportTest, PlainReportHasOneNameValueLinePerPropertyInOrder) {
  std::istringstream lines(report::PlainReport(component));
  std::string line;
  for (const auto& property : sysinfo::PublishedProperties()) {
    ASSERT_TRUE(std::getline(lines, line));
    EXPECT_EQ(line.substr(0, property.name.size() + 2), std::string(property.name) + ": ");
  }
  EXPECT_FALSE(std::getline(lines, line));
}

TEST_F(ReportTest, JsonReportWritesEachTypeAsJson) {
  const std::string json = report::JsonReport(component);
  EXPECT_EQ(json.substr(0, 15), "{\n  \"Name\": \"\",");
  EXPECT_NE(json.find("\n  \"Tag\": 0,\n"), std::string::npos);
  EXPECT_NE(json.find("\n  \"cpuSpeed\": 450,\n"), std::string::npos);
  EXPECT_NE(json.find("\n  \"dskSign\": \"C\",\n"), std::string::npos);
  const std::size_t boolean = json.find("\n  \"dskMediaPresent\": ") + 22;
  EXPECT_TRUE(json.compare(boolean, 6, "false,") == 0 || json.compare(boolean, 5, "true,") == 0)
      << json.substr(boolean, 8);
  EXPECT_EQ(json.substr(json.size() - 3), "\n}\n");
}

}  // namespace
