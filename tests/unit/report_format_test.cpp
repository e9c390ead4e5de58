// The report tool's text and JSON renderings, in full and private.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "platform/fake/fake_machine.h"
#include "sysinfo/property_table.h"
#include "tests/unit/snapshot_fixture.h"
#include "tools/report_format.h"

namespace {

using report::Privacy;
using velmar::testing::SnapshotTest;

TEST(JsonString, EscapesWhatJsonRequiresAndKeepsEveryByte) {
  // The malformed inputs cover different ways to fail as UTF-8: a lead byte with nothing after it
  // (C3), an overlong NUL (C0 80), a surrogate (ED A0 80), a value above U+10FFFF (F5 80 80 80)
  // and a sequence cut short (E2 82). In the last case the length 8 is needed, because a string
  // built from the bare literal would stop at the NUL.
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

// A backslash is doubled only where leaving it single would make the text ambiguous, so ordinary
// paths stay readable. The whole run of backslashes is judged by what follows it: the two before
// "nas" become four because n is an escape letter, the two before "SERVER" stay two, and a single
// one at the end of the text stays single.
TEST(PlainText, WritesNoControlCharacterAndReadsBackAsWhatWasThere) {
  const std::pair<std::string, std::string> cases[] = {
      // Clean text is unchanged, a registry path and a UNC name included.
      {"", ""},
      {"Debian GNU/Linux 12 (bookworm)", "Debian GNU/Linux 12 (bookworm)"},
      {"caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80", "caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80"},
      {"SYSTEM\\CurrentControlSet\\Services\\e1000e", "SYSTEM\\CurrentControlSet\\Services\\e1000e"},
      {"\\\\SERVER\\Laser", "\\\\SERVER\\Laser"},
      // Line ends, tabs, escapes and other C0 controls, DEL.
      {"line\nbreak: injected", "line\\nbreak: injected"},
      {"a\r\tb", "a\\r\\tb"},
      {"\x1b]0;owned\x07", "\\x1b]0;owned\\x07"},
      {std::string("nul\0byte\x7f", 9), "nul\\x00byte\\x7f"},
      // C1 controls written in UTF-8, and bytes that are not UTF-8.
      {"\xc2\x9b" "31m \xc2\x85 \xc2\xa0", "\\u009b31m \\u0085 \xc2\xa0"},
      {"caf\xe9 \x9b \xc3", "caf\\xe9 \\x9b \\xc3"},
      {"\xed\xa0\x80 \xf5\x80", "\\xed\\xa0\\x80 \\xf5\\x80"},
      // Backslashes that would read as an escape are doubled.
      {"C:\\new\\table", "C:\\\\new\\\\table"},
      {"\\x1b", "\\\\x1b"},
      {"\\\\nas", "\\\\\\\\nas"},
      {"end\\\n", "end\\\\\\n"},
      {"\\\x1b", "\\\\\\x1b"},
      {"trailing\\", "trailing\\"},
  };
  // PrintToString keeps the failure message readable when the input holds control characters.
  for (const auto& [text, plain] : cases) EXPECT_EQ(report::PlainText(text), plain) << testing::PrintToString(text);
}

// Every control, C0, DEL and each of the 32 C1 controls U+0080 to U+009F,
// between letters; and a literal backslash before "u", which would read as
// the start of a C1 escape, is doubled as before the other escape letters.
TEST(PlainText, EscapesEveryControlAndABackslashBeforeU) {
  // Gives two lowercase digits, 0x1b becoming "1b". The value must be below 0x100, or the first
  // index runs past the sixteen digits. The braces matter: they make a string of the two
  // characters, where parentheses would mean a count and a fill character.
  const auto hex = [](unsigned value) {
    return std::string{"0123456789abcdef"[value >> 4], "0123456789abcdef"[value & 0xF]};
  };
  // Starts at 0 on purpose. Appending the character to a std::string keeps a NUL inside the text,
  // so "a", NUL, "b" is tested at its full length of three.
  for (unsigned c = 0; c < 0x20; ++c) {
    const std::string expected = c == '\n' ? "\\n" : c == '\r' ? "\\r" : c == '\t' ? "\\t" : "\\x" + hex(c);
    EXPECT_EQ(report::PlainText(std::string("a") + static_cast<char>(c) + "b"), "a" + expected + "b") << c;
  }
  // The literal is split because b is a hex digit and would otherwise join the escape.
  EXPECT_EQ(report::PlainText("a\x7f" "b"), "a\\x7fb");
  for (unsigned c = 0x80; c <= 0x9F; ++c) {
    const std::string text = std::string("a\xc2") + static_cast<char>(c) + "b";
    EXPECT_EQ(report::PlainText(text), "a\\u00" + hex(c) + "b") << "U+00" << hex(c);
  }
  EXPECT_EQ(report::PlainText("a\xc2\xa0" "b"), "a\xc2\xa0" "b") << "U+00A0 is no control";
  const std::pair<std::string, std::string> backslashes[] = {
      {"\\u0085", "\\\\u0085"},
      {"path\\user", "path\\\\user"},
      {"\\\\u", "\\\\\\\\u"},
      {"\\U0085", "\\U0085"},
  };
  for (const auto& [text, plain] : backslashes) EXPECT_EQ(report::PlainText(text), plain) << text;
}

// Members are built in order and destroyed in reverse, so the machine is there before the
// component and outlives it. Keep them in this order.
class ReportTest : public ::testing::Test {
 protected:
  platform::fake::FakeMachine machine;
  sysinfo::TBriselSysInfo component{nullptr};
};

// Walks the property table and the report in step, so a missing, extra or reordered line fails.
TEST_F(ReportTest, PlainReportHasOneNameValueLinePerPropertyInOrder) {
  std::istringstream lines(report::PlainReport(component));
  std::string line;
  for (const auto& property : sysinfo::PublishedProperties()) {
    // An assertion rather than an expectation: once the lines run out, the remaining comparisons
    // would say nothing.
    ASSERT_TRUE(std::getline(lines, line));
    // The 2 covers the colon and space after the name.
    EXPECT_EQ(line.substr(0, property.name.size() + 2), std::string(property.name) + ": ");
  }
  // No line may be left over, which also catches a value that spilled onto a second line.
  EXPECT_FALSE(std::getline(lines, line));
}

// The printer name carries a line feed, an escape and a bell. Written raw, it could forge a
// "break: injected" line or send a command to the terminal.
TEST_F(SnapshotTest, AHostTextWithControlCharactersStaysOnItsLine) {
  machine.system.platformId = platform::VER_PLATFORM_WIN32_NT;  // the list text is the name alone
  machine.spooler.printers = {{"office\nbreak: injected\x1b]0;title\x07", ""}};
  const std::string plain = report::PlainReport(Component());
  // The last line ends in a newline too, so the count equals the number of properties exactly.
  EXPECT_EQ(std::count(plain.begin(), plain.end(), '\n'), static_cast<long>(sysinfo::PublishedProperties().size()));
  EXPECT_EQ(plain.find('\x1b'), std::string::npos);
  // The newlines at both ends of the search text prove that the escaped name is one whole line,
  // with nothing before or after it.
  EXPECT_NE(plain.find("\nprnName: office\\nbreak: injected\\x1b]0;title\\x07\n"), std::string::npos) << plain;
  EXPECT_NE(report::JsonReport(Component()).find(R"("prnName": "office\u000abreak: injected\u001b]0;title\u0007")"),
            std::string::npos);
}

TEST_F(ReportTest, JsonReportWritesEachTypeAsJson) {
  const std::string json = report::JsonReport(component);
  // The fifteen characters run from the opening brace to the comma after the empty name, so Name
  // must be the first member.
  EXPECT_EQ(json.substr(0, 15), "{\n  \"Name\": \"\",");
  // The newline and two spaces tie the match to the start of a member, and the comma right after
  // the digit shows that the number is not quoted.
  EXPECT_NE(json.find("\n  \"Tag\": 0,\n"), std::string::npos);
  EXPECT_NE(json.find("\n  \"cpuSpeed\": 450,\n"), std::string::npos);
  EXPECT_NE(json.find("\n  \"dskSign\": \"C\",\n"), std::string::npos);
  // 22 is the length of the text searched for, so the index lands on the first character of the
  // value. Either truth value is accepted, but it must be bare and followed by a comma.
  const std::size_t boolean = json.find("\n  \"dskMediaPresent\": ") + 22;
  EXPECT_TRUE(json.compare(boolean, 6, "false,") == 0 || json.compare(boolean, 5, "true,") == 0)
      << json.substr(boolean, 8);
  EXPECT_EQ(json.substr(json.size() - 3), "\n}\n");
}

// 122,274,772 cycles in 50 ms, whose reading has 20 significant digits in
// its shortest exact form: both formats write the same 15-digit text.
TEST_F(ReportTest, BothFormatsWriteTheClockReadingAlike) {
  // A twentieth of this rate is the 122,274,772 cycles of a 50 ms reading, and a millionth of it
  // is the 2445.49544 expected in both reports.
  machine.processor.stampsPerSecond = 2'445'495'440.0L;
  EXPECT_NE(report::PlainReport(component).find("\ncpuSpeed: 2445.49544\n"), std::string::npos);
  EXPECT_NE(report::JsonReport(component).find("\n  \"cpuSpeed\": 2445.49544,\n"), std::string::npos);
}

// Matching is case-sensitive and needs a word boundary on both sides, and a mark already written
// must not be searched again. Replacing "ate" and then "private" one after the other in "private
// ate" would find the word inside the first mark and leave "<<private>>".
TEST(WithSecretsMarked, ReplacesEveryOccurrenceAndNeverBreaksAMark) {
  struct Case {
    const char* what;
    std::string text;
    std::vector<std::string> secrets;
    std::string marked;
  };
  // Two cases show how the rules combine. In "abab" the first "ab" has a letter after it and the
  // second has one before it, so neither is marked. In "vm-data2" the longer secret fails because
  // of the digit 2, and the shorter "vm" is then tried and does stand alone, giving
  // "<private>-data2".
  const Case cases[] = {
      {"no secrets", "Debian host", {}, "Debian host"},
      {"no match", "Debian host", {"zebra"}, "Debian host"},
      {"whole text", "zebra", {"zebra"}, "<private>"},
      {"every occurrence", "zebra\\zebra-printer on zebra", {"zebra"}, "<private>\\<private>-printer on <private>"},
      {"case matters", "ZEBRA zebra", {"zebra"}, "ZEBRA <private>"},
      {"longest first", "vm-data on vm", {"vm", "vm-data"}, "<private> on <private>"},
      {"adjacent, but not as words", "abab", {"ab"}, "abab"},
      {"apart by a comma", "ab,ab", {"ab"}, "<private>,<private>"},
      {"a secret inside the mark", "private ate", {"ate", "private"}, "<private> <private>"},
      {"a one-letter secret", "e-mail", {"e"}, "<private>-mail"},
      {"empty secret ignored", "te x t", {"", "x"}, "te <private> t"},
      {"empty text", "", {"zebra"}, ""},
      // Only where it stands as a whole word: no letter or digit beside it.
      {"inside words", "TBriselSysInfo on Debian", {"e"}, "TBriselSysInfo on Debian"},
      {"after a hyphen", "Laser-vm", {"vm"}, "Laser-<private>"},
      {"before a hyphen", "vm-printer", {"vm"}, "<private>-printer"},
      {"between separators", "\\vm\\Laser on vm:", {"vm"}, "\\<private>\\Laser on <private>:"},
      {"a digit after it", "vm2 vm", {"vm"}, "vm2 <private>"},
      {"a digit before it", "10.0.0.1 and 110.0.0.1", {"10.0.0.1"}, "<private> and 110.0.0.1"},
      {"a non-ASCII letter beside it", "vm\xc3\xa9 \xc3\xa9vm (vm)", {"vm"}, "vm\xc3\xa9 \xc3\xa9vm (<private>)"},
      {"the longest that stands alone", "vm-data2 vm-data", {"vm", "vm-data"}, "<private>-data2 <private>"},
  };
  for (const Case& c : cases) EXPECT_EQ(report::WithSecretsMarked(c.text, c.secrets), c.marked) << c.what;
}

// A misspelt name would hide nothing.
TEST(IdentifyingProperties, AreAllPublished) {
  for (const std::string_view name : report::IdentifyingProperties())
    EXPECT_NE(sysinfo::FindProperty(name), nullptr) << name;
}

bool IsIdentifying(std::string_view name) {
  // Kept in a local so that both iterators, and the end compared with, belong to one range.
  const auto names = report::IdentifyingProperties();
  return std::find(names.begin(), names.end(), name) != names.end();
}

// "name: value" lines by name.
std::map<std::string, std::string> PlainLines(const std::string& plain) {
  std::map<std::string, std::string> lines;
  std::istringstream in(plain);
  for (std::string line; std::getline(in, line);) {
    const std::size_t colon = line.find(": ");
    lines[line.substr(0, colon)] = line.substr(colon + 2);
  }
  return lines;
}

// An NT workstation whose names, address, registration, serials and volume
// label are distinctive, and whose host and user names also appear inside
// the component's name, the printer, the version name and the adapter.
class PrivateReportTest : public SnapshotTest {
 protected:
  static constexpr const char* kHost = "ZEBRA-HOST-91";
  static constexpr const char* kUser = "quokka.user";
  // Below 2^31, so the text is the same whether the number is printed as signed or unsigned.
  static constexpr const char* kSerialNumberText = "2050726941";  // 0x7A3B9C1D

  PrivateReportTest() {
    machine.system.platformId = platform::VER_PLATFORM_WIN32_NT;
    machine.accounts.userName = kUser;
    machine.sockets.hostName = "zebra-host-91.lan";
    // The key must equal the host name above, as the address is looked up by name.
    machine.sockets.hosts["zebra-host-91.lan"] = {{203, 0, 113, 77}};
    platform::fake::FakeDrive disk;
    disk.totalClusters = 1000;
    disk.freeClusters = 10;
    disk.volumeName = "VOLQUIXOTE";
    disk.serialNumber = 0x7A3B9C1D;
    machine.drives.drives['C'] = disk;
    machine.spooler.printers = {{"\\\\ZEBRA-HOST-91\\Laser", "\\\\ZEBRA-HOST-91\\Laser"}};
    machine.spooler.defaultPrinter = platform::DEFAULT_PRINTER{"\\\\ZEBRA-HOST-91\\Laser", ""};
    // CurrentType and Description bury the user name, host name and address in longer text. They
    // test replacement inside a value, as opposed to hiding the value whole.
    Registry(R"reg(
      [SYSTEM\CurrentControlSet\Control\ComputerName\ActiveComputerName]
      "ComputerName"="ZEBRA-HOST-91"
      [SOFTWARE\Microsoft\Windows NT\CurrentVersion]
      "RegisteredOrganization"="Fjordline Widgets"
      "RegisteredOwner"="Marguerite Oyelaran"
      "CurrentType"="Uniprocessor Free for quokka.user"
      "ProductID"="77777-OEM-9999999-55555"
      [SOFTWARE\Microsoft\Windows NT\CurrentVersion\NetworkCards\1]
      "Description"="Adapter of ZEBRA-HOST-91 at 203.0.113.77"
    )reg");
    // The component's own name equals the user name, so its whole text has to turn into a mark.
    Component().SetName(kUser);
  }

  // None of these holds a quote, a backslash or a control character, so they would look the same
  // in JSON as in plain text and one search serves both formats.
  const std::vector<std::string> secrets_ = {kHost,
                                             kUser,
                                             "203.0.113.77",
                                             "Fjordline Widgets",
                                             "Marguerite Oyelaran",
                                             "77777-OEM-9999999-55555",
                                             "VOLQUIXOTE",
                                             kSerialNumberText};
};

// Guards the tests below. If a secret never reached the full report, looking for it in the private
// one would succeed without proving anything. A missing property makes at() throw, which fails the
// test as well.
TEST_F(PrivateReportTest, ScriptedMachineIsAsIntended) {
  const auto full = PlainLines(report::PlainReport(Component()));
  EXPECT_EQ(full.at("cmpName"), kHost);
  EXPECT_EQ(full.at("osUser"), kUser);
  EXPECT_EQ(full.at("cmpIPAddress"), "203.0.113.77");
  EXPECT_EQ(full.at("osRegOrg"), "Fjordline Widgets");
  EXPECT_EQ(full.at("osRegUser"), "Marguerite Oyelaran");
  EXPECT_EQ(full.at("osSerial"), "77777-OEM-9999999-55555");
  EXPECT_EQ(full.at("dskVolumeLabel"), "VOLQUIXOTE");
  EXPECT_EQ(full.at("dskSerialNumber"), kSerialNumberText);
  EXPECT_EQ(full.at("Name"), kUser);
  EXPECT_EQ(full.at("prnName"), "\\\\ZEBRA-HOST-91\\Laser");
  EXPECT_EQ(full.at("osVersionName"), "Uniprocessor Free for quokka.user");
  EXPECT_EQ(full.at("netAdapter"), "Adapter of ZEBRA-HOST-91 at 203.0.113.77");
}

TEST_F(PrivateReportTest, NothingIdentifyingIsLeftInEitherFormat) {
  for (const std::string& out : {report::PlainReport(Component(), Privacy::kHideIdentifying),
                                 report::JsonReport(Component(), Privacy::kHideIdentifying)}) {
    // A plain substring search, stricter than the whole-word rule used for marking: a secret left
    // inside a longer word would fail here.
    for (const std::string& secret : secrets_) EXPECT_EQ(out.find(secret), std::string::npos) << secret << "\n" << out;
  }
}

TEST_F(PrivateReportTest, PlainReportMarksTheHiddenAndLeavesTheRestAlone) {
  const auto full = PlainLines(report::PlainReport(Component()));
  const auto hidden = PlainLines(report::PlainReport(Component(), Privacy::kHideIdentifying));
  // The properties whose text merely contains a secret, or happens to equal one. The rest of the
  // text must survive, as the printer's "Laser" does.
  const std::map<std::string, std::string> marked = {
      {"Name", "<private>"},
      {"prnName", "\\\\<private>\\Laser"},
      {"osVersionName", "Uniprocessor Free for <private>"},
      {"netAdapter", "Adapter of <private> at <private>"},
  };
  // With equal sizes, and at() throwing on an absent name, both reports must hold the same set of
  // names.
  ASSERT_EQ(hidden.size(), full.size());
  for (const auto& [name, value] : full) {
    SCOPED_TRACE(name);
    // Identifying properties are expected as a bare mark, so the fixture must give each of them a
    // value: an empty one stays empty and would fail here. A property newly added to that list
    // needs a value in the constructor.
    const std::string expected = IsIdentifying(name) ? "<private>" : marked.count(name) != 0 ? marked.at(name) : value;
    EXPECT_EQ(hidden.at(name), expected);
  }
}

TEST_F(PrivateReportTest, JsonReportHidesEvenTheNumberBehindAString) {
  const std::string json = report::JsonReport(Component(), Privacy::kHideIdentifying);
  // The mark is expected in quotes whatever the type of the property, since a bare <private> would
  // not be valid JSON. No comma is required after it, so the check also holds for the last member.
  for (const std::string_view name : report::IdentifyingProperties())
    EXPECT_NE(json.find("\n  \"" + std::string(name) + "\": \"<private>\""), std::string::npos) << name;
  // Each backslash is doubled once for JSON and once more for this literal: the eight here are
  // four in the report and two in the printer's name.
  EXPECT_NE(json.find("\n  \"prnName\": \"\\\\\\\\<private>\\\\Laser\",\n"), std::string::npos);
  EXPECT_NE(json.find("\n  \"Tag\": 0,\n"), std::string::npos);
  const std::string full = report::JsonReport(Component());
  // Equal line counts show that hiding replaces values and drops no member.
  EXPECT_EQ(std::count(json.begin(), json.end(), '\n'), std::count(full.begin(), full.end(), '\n'));
}

// Nothing registered, no computer name, a disk without a label: the empty
// texts stay empty, as there is nothing to hide; the serial number, 0 here,
// is hidden all the same.
class UnnamedMachineReportTest : public SnapshotTest {};

TEST_F(UnnamedMachineReportTest, PrivateReportLeavesEmptyTextsEmptyAndHidesTheSerialNumber) {
  // The drive must exist, so that the empty label and the zero serial number are read from a disk
  // that is present.
  machine.drives.drives['C'] = platform::fake::FakeDrive{};
  const auto hidden = PlainLines(report::PlainReport(Component(), Privacy::kHideIdentifying));
  for (const char* name : {"cmpName", "osRegOrg", "osRegUser", "osSerial", "dskVolumeLabel"})
    EXPECT_EQ(hidden.at(name), "") << name;
  EXPECT_EQ(hidden.at("dskSerialNumber"), "<private>");
  // The user name is not set in this test, yet it must be marked: the fixture's machine has one
  // even when nothing is registered.
  EXPECT_EQ(hidden.at("osUser"), "<private>");
  const std::string json = report::JsonReport(Component(), Privacy::kHideIdentifying);
  // An empty text stays an empty JSON string, neither marked nor left out.
  EXPECT_NE(json.find("\n  \"osRegOrg\": \"\",\n"), std::string::npos);
  EXPECT_NE(json.find("\n  \"dskSerialNumber\": \"<private>\",\n"), std::string::npos);
}

}  // namespace
