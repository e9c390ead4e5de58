// The printers as the fact layer reads them from recorded CUPS answers, the
// host's print spooler over that record, and the device URIs it hands out
// as ports.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/fake/fake_machine.h"
#include "platform/runtime/printers.h"
#include "platform/answer_places.h"
#include "platform/host/facts/printer_facts.h"
#include "platform/host/facts/rendered_facts.h"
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

// The origin the spooler rendered for the printer name the snapshot
// publishes, once asked.
std::optional<AnswerOrigin> PrinterNameOrigin(const CupsSpooler& spooler) {
  RenderedFacts rendered;
  spooler.Answers().AddTo(rendered.answers);
  const auto found = rendered.answers.find(answers::AnswerPlace(answers::kEnumPrinters, answers::kPrinterName));
  if (found == rendered.answers.end()) return std::nullopt;
  return found->second;
}

// The record read from each kind of answer, and the origin of the printer
// name rendered from it: each field a value or the reason it is missing,
// naming the server asked where the source tells which.
TEST(PrinterRecord, EachFieldIsAValueOrTheReasonNamingTheServerAsked) {
  const auto socket = Fact<std::string>::Found("/run/cups/cups.sock", "/run/cups/cups.sock");
  const auto local = Fact<std::string>::Found("localhost", "localhost:631");
  const auto unusable = Fact<std::string>::Missing("the CUPS client settings name no usable file or socket");
  const auto answer = [](bool reached, std::vector<CupsQueue> queues, std::string defaultQueue,
                         std::optional<Fact<std::string>> server) {
    return CupsAnswer{.reached = reached, .queues = std::move(queues), .defaultQueue = std::move(defaultQueue),
                      .server = std::move(server)};
  };
  CupsAnswer office = Office();
  office.server = socket;
  const std::vector<CupsQueue> two = {{"floor2", ""}, {"office", "file:///dev/null"}};
  struct Case {
    const char* what;
    CupsAnswer answer;
    std::vector<std::string> queues;
    // The default's value, or its reason; no fact at all where no server
    // answered.
    std::optional<std::string> defaultQueue;
    const char* defaultOrigin;
    AnswerKind kind;
    std::string origin;
  } const cases[] = {
      {"no server on the socket asked", answer(false, {}, "", socket), {}, std::nullopt, nullptr,
       AnswerKind::kMissing, "no CUPS server answers on /run/cups/cups.sock"},
      {"the settings name no usable server", answer(false, {}, "", unusable), {}, std::nullopt, nullptr,
       AnswerKind::kMissing, "no CUPS server answers: the CUPS client settings name no usable file or socket"},
      {"no server, the source not telling which", CupsAnswer{}, {}, std::nullopt, nullptr, AnswerKind::kMissing,
       "no CUPS server answers"},
      {"a server that did not answer names no default", answer(false, {}, "lab", local), {}, std::nullopt, nullptr,
       AnswerKind::kMissing, "no CUPS server answers on localhost:631"},
      {"a server without queues", answer(true, {}, "", local), {}, std::nullopt,
       "CUPS names no default destination", AnswerKind::kMissing,
       "the CUPS server knows no print queue on localhost:631"},
      {"a default without a queue to name", answer(true, {}, "lab", std::nullopt), {}, std::nullopt,
       "CUPS names no default destination", AnswerKind::kMissing, "the CUPS server knows no print queue"},
      {"queues without a default", answer(true, two, "", local), {"floor2", "office"}, std::nullopt,
       "CUPS names no default destination", AnswerKind::kSource,
       "CUPS: 2 queues; none is the default, so the first is shown (CUPS on localhost:631)"},
      {"the default destination", office, {"floor2", "lab", "office"}, "lab", "CUPS: the default destination lab",
       AnswerKind::kSource, "CUPS: the default destination lab (CUPS on /run/cups/cups.sock)"},
      {"recorded answers with a default", Office(), {"floor2", "lab", "office"}, "lab",
       "CUPS: the default destination lab", AnswerKind::kSource, "CUPS: the default destination lab"},
      // Names CUPS gives no queue: nothing to list, nor a default to name.
      {"names with control characters", answer(true, {{"", "file:///dev/null"}, {"lab\nbreak: x", ""}, {"office", ""}},
                                               "lab\nbreak: x", local),
       {"office"}, std::nullopt, "CUPS names no default destination", AnswerKind::kSource,
       "CUPS: 1 queues; none is the default, so the first is shown (CUPS on localhost:631)"},
      {"only names CUPS gives no queue", answer(true, {{"", ""}, {"zebra\x1b]0;owned\x07", ""}}, "", local), {},
       std::nullopt, "CUPS names no default destination", AnswerKind::kMissing,
       "the CUPS server knows no print queue on localhost:631"},
  };
  for (const Case& c : cases) {
    RecordedCups source(c.answer);
    const PrinterFacts facts = ReadPrinterFacts(source);
    EXPECT_EQ(facts.answered, c.answer.reached) << c.what;
    EXPECT_EQ(facts.queues.Known(), !c.queues.empty()) << c.what;
    std::vector<std::string> names;
    if (facts.queues.value)
      for (const PrintQueue& queue : *facts.queues.value) names.push_back(queue.name);
    EXPECT_EQ(names, c.queues) << c.what;
    EXPECT_EQ(facts.server.has_value(), c.answer.server.has_value()) << c.what;
    if (c.answer.server && facts.server) {
      EXPECT_EQ(facts.server->origin, c.answer.server->origin) << c.what;
    }
    ASSERT_EQ(facts.defaultQueue.has_value(), c.defaultOrigin != nullptr) << c.what;
    if (facts.defaultQueue) {
      EXPECT_EQ(facts.defaultQueue->value, c.defaultQueue) << c.what;
      EXPECT_EQ(facts.defaultQueue->origin, c.defaultOrigin) << c.what;
    }

    CupsSpooler spooler(source);
    std::vector<PRINTER_INFO> printers;
    spooler.EnumPrintersA(printers);
    EXPECT_EQ(Names(printers), c.queues) << c.what;
    const auto origin = PrinterNameOrigin(spooler);
    ASSERT_TRUE(origin.has_value()) << c.what;
    EXPECT_EQ(origin->kind, c.kind) << c.what;
    EXPECT_EQ(origin->text, c.origin) << c.what;
  }
}

TEST(PrinterRecord, NothingIsRenderedBeforeTheSpoolerIsAsked) {
  RecordedCups source(Office());
  CupsSpooler spooler(source);
  RenderedFacts rendered;
  spooler.AddRenderedTo(rendered);
  spooler.Answers().AddTo(rendered.answers);
  EXPECT_FALSE(rendered.printers.has_value());
  EXPECT_TRUE(rendered.answers.empty());
  DEFAULT_PRINTER current;
  spooler.GetDefaultPrinterA(current);
  spooler.AddRenderedTo(rendered);
  spooler.Answers().AddTo(rendered.answers);
  ASSERT_TRUE(rendered.printers.has_value());
  EXPECT_EQ(rendered.printers->defaultQueue->value, "lab");
  EXPECT_EQ(rendered.answers.size(), 1u);
}

// Every text the record keeps and the spooler renders: the queues' names
// and device URIs, the origins, the server.
std::vector<std::string> TextsOf(const RenderedFacts& rendered) {
  std::vector<std::string> texts;
  const auto add = [&](const auto& fact) {
    texts.push_back(fact.origin);
    if constexpr (std::is_same_v<std::decay_t<decltype(*fact.value)>, std::string>)
      if (fact.value) texts.push_back(*fact.value);
  };
  if (rendered.printers) {
    const PrinterFacts& printers = *rendered.printers;
    add(printers.queues);
    if (printers.queues.value)
      for (const PrintQueue& queue : *printers.queues.value) texts.insert(texts.end(), {queue.name, queue.deviceUri});
    if (printers.defaultQueue) add(*printers.defaultQueue);
    if (printers.server) add(*printers.server);
  }
  for (const auto& [place, origin] : rendered.answers) texts.push_back(origin.text);
  return texts;
}

TEST(PrinterRecord, NoCredentialOfADeviceUriReachesTheRecordOrAnOrigin) {
  CupsAnswer answer = Office();
  answer.queues.push_back({"hall", "smb://WORKGROUP;bob:pa55@fileserver/hall"});
  answer.queues.push_back({"annex", "smb://bob:pa/ss@fileserver/annex"});  // a form not recognised
  answer.server = Fact<std::string>::Found("localhost", "localhost:631");
  RecordedCups source(answer);
  CupsSpooler spooler(source);
  std::vector<PRINTER_INFO> printers;
  ASSERT_TRUE(spooler.EnumPrintersA(printers));
  RenderedFacts rendered;
  spooler.AddRenderedTo(rendered);
  spooler.Answers().AddTo(rendered.answers);
  const std::vector<std::string> texts = TextsOf(rendered);
  ASSERT_FALSE(texts.empty());
  for (const std::string& text : texts)
    for (const char* secret : {"alice", "s3cret", "bob", "pa55", "pa/ss"}) EXPECT_EQ(text.find(secret), std::string::npos) << text;
  ASSERT_TRUE(rendered.printers->queues.Known());
  const auto& queues = *rendered.printers->queues.value;
  ASSERT_EQ(queues.size(), 5u);
  EXPECT_EQ(queues[1].deviceUri, "ipp://printer.example/ipp/print");
  EXPECT_EQ(queues[3].deviceUri, "smb://fileserver/hall");
  EXPECT_EQ(queues[4].deviceUri, "") << "what cannot be made safe is left out";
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
      // Without a queue there is no printer for a default to name.
      {"a default without queues", CupsAnswer{.reached = true, .queues = {}, .defaultQueue = "lab"}, 1, 0},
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
