// The printers as the fact layer reads them from recorded CUPS answers, the
// host's print spooler over that record, and the device URIs it hands out
// as ports.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/fake/fake_machine.h"
#include "platform/runtime/printers.h"
#include "platform/answer_places.h"
#include "platform/host/facts/printer_facts.h"
#include "platform/host/printers/cups_spooler.h"
#include "platform/machine.h"
#include "platform/spooler.h"
#include "tests/recorded/recorded_sources.h"

namespace {

using namespace platform;
using namespace platform::host;
using velmar::testing::RecordedCups;

// The port the spooler lists for a queue printing to `uri`, read into the
// record and rendered as every queue is.
std::string PortOf(const char* uri) {
  RecordedCups source(CupsAnswer{.reached = true, .queues = {{"q", uri}}, .defaultQueue = ""});
  CupsSpooler spooler(source);
  std::vector<PRINTER_INFO> printers;
  if (!spooler.EnumPrintersA(printers) || printers.size() != 1) return "<no queue>";
  return printers.front().pPortName;
}

TEST(HostPrinterPorts, DeviceUrisLoseTheirUserInformation) {
  struct Case {
    const char* uri;
    const char* port;
  } const cases[] = {
      {"ipp://alice:s3cret@printer.example/ipp/print", "ipp://printer.example/ipp/print"},
      {"ipps://alice@printer.example:631/ipp/print", "ipps://printer.example:631/ipp/print"},
      {"smb://WORKGROUP;bob:pa55@fileserver/hall", "smb://fileserver/hall"},
      {"smb://bob:p%40ss@fileserver/hall", "smb://fileserver/hall"},
      // An '@' in the password that was not encoded: the last one ends the user information.
      {"lpd://bob:p@ss@queue.example/raw", "lpd://queue.example/raw"},
      {"socket://[fe80::1%25eth0]:9100", "socket://[fe80::1%25eth0]:9100"},
      {"ipp://alice:x@[::1]:631/printers/a?waitjob=false", "ipp://[::1]:631/printers/a?waitjob=false"},
      {"file:///dev/null", "file:///dev/null"},
      {"usb://HP/LaserJet%20P1005?serial=BC0A1", "usb://HP/LaserJet%20P1005?serial=BC0A1"},
      {"dnssd://HP%20LaserJet%20%40%20office._ipp._tcp.local/", "dnssd://HP%20LaserJet%20%40%20office._ipp._tcp.local/"},
      {"hp:/net/HP_LaserJet?ip=10.0.0.5", "hp:/net/HP_LaserJet?ip=10.0.0.5"},
      // Commas would split the port list.
      {"ipp://host/printers/a?job-sheets=none,none", "ipp://host/printers/a?job-sheets=none%2Cnone"},
      // Credentials in a form not recognised never pass.
      {"smb://bob:pa/ss@fileserver/hall", ""},
      {"smb:bob:pa55@fileserver/hall", ""},
      {"ipp://host/printers/x?user=bob@example", ""},
      {"", ""},
      {"ipp://@host/p", "ipp://host/p"},
      // Nor does a URI with a control character.
      {"ipp://host/p\nbreak: injected", ""},
      {"file:///dev/\x1b[2Jnull", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(PortOf(c.uri), c.port) << c.uri;
}

// An office server: a printer whose URI carries a password, a class and a
// file queue, listed as the server orders them; "lab" is the default.
CupsAnswer Office() {
  CupsAnswer answer;
  answer.reached = true;
  answer.queues = {{"floor2", "ipp://localhost/classes/floor2"},
                   {"lab", "ipp://alice:s3cret@printer.example/ipp/print"},
                   {"office", "file:///dev/null"}};
  answer.defaultQueue = "lab";
  return answer;
}

std::vector<std::string> Names(const std::vector<PRINTER_INFO>& printers) {
  std::vector<std::string> names;
  for (const auto& printer : printers) names.push_back(printer.pPrinterName);
  return names;
}

TEST(HostSpooler, ListsTheQueuesInTheServersOrderAndNamesTheDefault) {
  RecordedCups source(Office());
  CupsSpooler spooler(source);
  std::vector<PRINTER_INFO> printers{{"stale", "LPT1:"}};
  ASSERT_TRUE(spooler.EnumPrintersA(printers));
  EXPECT_EQ(Names(printers), (std::vector<std::string>{"floor2", "lab", "office"}));
  EXPECT_EQ(printers[1].pPortName, "ipp://printer.example/ipp/print");
  DEFAULT_PRINTER current;
  ASSERT_TRUE(spooler.GetDefaultPrinterA(current));
  EXPECT_EQ(current.pPrinterName, "lab");
  EXPECT_EQ(current.pPortName, "") << "the NT family names no port with the default";
}

TEST(HostSpooler, AnswersWithoutAServerOrWithoutPrinters) {
  struct Case {
    const char* what;
    CupsAnswer answer;
    BOOL listed;
    BOOL hasDefault;
  } const cases[] = {
      {"no server", CupsAnswer{}, 0, 0},
      {"no queues", CupsAnswer{.reached = true, .queues = {}, .defaultQueue = ""}, 1, 0},
      {"queues, no default", CupsAnswer{.reached = true, .queues = {{"office", ""}}, .defaultQueue = ""}, 1, 0},
      // A default that is no queue (a stale lpoptions entry) is passed on;
      // the printer list finds it is not one of its entries.
      {"default elsewhere", CupsAnswer{.reached = true, .queues = {{"office", ""}}, .defaultQueue = "gone"}, 1, 1},
      // A server that did not answer has no default to name.
      {"unreached with a default", CupsAnswer{.reached = false, .queues = {}, .defaultQueue = "lab"}, 0, 0},
  };
  for (const Case& c : cases) {
    RecordedCups source(c.answer);
    CupsSpooler spooler(source);
    std::vector<PRINTER_INFO> printers{{"stale", "LPT1:"}};
    EXPECT_EQ(spooler.EnumPrintersA(printers), c.listed) << c.what;
    EXPECT_EQ(printers.size(), c.answer.reached ? c.answer.queues.size() : 0u) << c.what;
    DEFAULT_PRINTER current;
    EXPECT_EQ(spooler.GetDefaultPrinterA(current), c.hasDefault) << c.what;
  }
}

TEST(HostSpooler, AsksTheServerOnceOnFirstUse) {
  RecordedCups source(Office());
  CupsSpooler spooler(source);
  EXPECT_EQ(source.asked, 0);
  DEFAULT_PRINTER current;
  spooler.GetDefaultPrinterA(current);
  std::vector<PRINTER_INFO> printers;
  spooler.EnumPrintersA(printers);
  spooler.EnumPrintersA(printers);
  EXPECT_EQ(source.asked, 1);
}

// The runtime library's printer list over the spooler, on either family.
class HostSpoolerPrinterList : public ::testing::Test {
 protected:
  void Install(DWORD platformId) {
    machine_.system.platformId = platformId;
    services_ = CurrentMachine();
    services_.spooler = &spooler_;
    installed_.emplace(services_);
    Printer().Refresh();
  }
  void TearDown() override { Printer().Refresh(); }

  RecordedCups source_{Office()};
  CupsSpooler spooler_{source_};
  fake::FakeMachine machine_;

 private:
  Machine services_;
  std::optional<ScopedMachine> installed_;
};

TEST_F(HostSpoolerPrinterList, TheDefaultQueueIsTheCurrentPrinterOnTheNtFamily) {
  Install(VER_PLATFORM_WIN32_NT);
  EXPECT_EQ(Printer().Printers(), (std::vector<std::string>{"floor2", "lab", "office"}));
  EXPECT_EQ(Printer().PrinterIndex(), 1);
}

TEST_F(HostSpoolerPrinterList, NoCredentialReachesAnEntryOnThe9598Family) {
  Install(VER_PLATFORM_WIN32_WINDOWS);
  for (const std::string& entry : Printer().Printers()) {
    EXPECT_EQ(entry.find("s3cret"), std::string::npos) << entry;
    EXPECT_EQ(entry.find("alice"), std::string::npos) << entry;
  }
  EXPECT_EQ(Printer().Printers().at(1), "lab on ipp://printer.example/ipp/print");
}

}  // namespace
