// Printers on this machine: a CUPS server of the test's own, listening on a
// Unix socket in a temporary folder, with three queues made by lpadmin; the
// spooler and the component read it as lpstat does. Without a server the
// printer is empty and found so at once.
#include <cups/cups.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cctype>
#include <chrono>
#include <functional>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <optional>
#include <thread>
#include <vector>

#include "platform/host/facts/printer_facts.h"
#include "platform/host/printers/cups_spooler.h"
#include "platform/spooler.h"
#include "tests/host/child_process.h"
#include "tests/host/locale_environment.h"
#include "tests/host/own_cups_server.h"
#include "tests/host/shell.h"
#include "tests/unit/temporary_tree.h"

namespace {

namespace fs = std::filesystem;
using platform::DEFAULT_PRINTER;
using platform::PRINTER_INFO;
using Clock = std::chrono::steady_clock;

using host_test::kCupsd;
using host_test::OwnCupsServer;
using host_test::Quoted;
using velmar::testing::Shell;

// The report tool's "name: value" lines, run with `environment` before it.
std::map<std::string, std::string> RunReport(const std::string& environment) {
  return velmar::testing::ReportLines(Shell(environment + VELMAR_REPORT_TOOL));
}

// A spooler of its own, asking the server that CUPS_SERVER names now.
// libcups keeps the server it found until told to look again.
struct FreshSpooler {
  explicit FreshSpooler(const std::string& server) : environment("CUPS_SERVER", server.c_str()) { cupsSetServer(nullptr); }
  ~FreshSpooler() { cupsSetServer(nullptr); }
  host_test::ScopedEnvironment environment;
  platform::host::CupsSpooler spooler{platform::host::LibraryCupsSource()};
};

double MillisecondsSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

class HostPrinters : public ::testing::Test {
 protected:
  void SetUp() override {
    if (::access(kCupsd, X_OK) != 0) GTEST_SKIP() << kCupsd << " is not installed (package cups-daemon)";
    if (::system("command -v lpadmin >/dev/null 2>&1") != 0) GTEST_SKIP() << "lpadmin is not installed (cups-client)";
    server_.emplace();
    ASSERT_TRUE(server_->ok()) << server_->problem();
    ASSERT_EQ(server_->Run("lpadmin -p office -E -v file:///dev/null"), 0) << server_->Log();
    ASSERT_EQ(server_->Run("lpadmin -p lab -E -v " + Quoted(kLabUri)), 0) << server_->Log();
    ASSERT_EQ(server_->Run("lpadmin -p zebra -E -v file:///dev/null"), 0) << server_->Log();
    // Not the first queue, which stands in where no default is found.
    ASSERT_EQ(server_->Run("lpadmin -d office"), 0) << server_->Log();
  }

  static constexpr const char* kLabUri = "ipp://alice:s3cret@printer.example/ipp/print";
  std::optional<OwnCupsServer> server_;
};

TEST_F(HostPrinters, TheSpoolerListsTheServersQueuesAndItsDefaultAsLpstatDoes) {
  FreshSpooler fresh(server_->socket());
  const auto start = Clock::now();
  std::vector<PRINTER_INFO> printers;
  ASSERT_TRUE(fresh.spooler.EnumPrintersA(printers));
  DEFAULT_PRINTER current;
  const bool hasDefault = fresh.spooler.GetDefaultPrinterA(current);
  std::printf("[ figures  ] spooler with a local server: %.2f ms\n", MillisecondsSince(start));

  std::vector<std::string> names;
  for (const auto& printer : printers) names.push_back(printer.pPrinterName);
  EXPECT_EQ(names, (std::vector<std::string>{"lab", "office", "zebra"}));
  for (const auto& printer : printers) {
    EXPECT_EQ(printer.pPortName.find("s3cret"), std::string::npos) << printer.pPortName;
    EXPECT_EQ(printer.pPortName.find("alice"), std::string::npos) << printer.pPortName;
  }
  EXPECT_EQ(printers.at(0).pPortName, "ipp://printer.example/ipp/print");
  EXPECT_EQ(printers.at(1).pPortName, "file:///dev/null");

  // This process's own CUPS settings (the user's lpoptions, LPDEST) count as
  // they do for lpstat run with them.
  const std::string lpstat = Shell("CUPS_SERVER=" + Quoted(server_->socket()) + " lpstat -d 2>/dev/null");
  const std::string prefix = "system default destination: ";
  ASSERT_EQ(lpstat.rfind(prefix, 0), 0u) << lpstat;
  std::string expected = lpstat.substr(prefix.size());
  expected = expected.substr(0, expected.find_first_of("/\n"));  // an instance is not a printer
  ASSERT_TRUE(hasDefault);
  EXPECT_EQ(current.pPrinterName, expected);
}

TEST_F(HostPrinters, TheComponentsPrinterIsTheServersDefault) {
  const auto report = RunReport(server_->ClientEnvironment());
  ASSERT_EQ(report.count("prnName"), 1u) << "no report";
  EXPECT_EQ(report.at("prnName"), "office");

  // The user's default, where one is named, goes before the server's; an
  // instance of a printer names the printer.
  const auto chosen = RunReport(server_->ClientEnvironment() + "LPDEST=zebra/duplex ");
  ASSERT_EQ(chosen.count("prnName"), 1u) << "no report";
  EXPECT_EQ(chosen.at("prnName"), "zebra");
}

// The record of the server asked names it, and its default is the one the
// client settings name, each setting on its own: the server's default, the
// LPDEST and PRINTER variables, the user's and the system's lpoptions.
TEST_F(HostPrinters, TheRecordsDefaultIsTheOneTheClientSettingsName) {
  const fs::path home = server_->folder() / "home";
  const fs::path settings = server_->folder() / "client";
  fs::create_directories(home / ".cups");
  struct Case {
    const char* what;
    const char* lpdest;
    const char* printer;
    const char* userOptions;    // ~/.cups/lpoptions
    const char* systemOptions;  // lpoptions in CUPS_SERVERROOT
    const char* expected;
  } const cases[] = {
      {"the server's default", nullptr, nullptr, nullptr, nullptr, "office"},
      {"LPDEST, with an instance", "zebra/duplex", nullptr, nullptr, nullptr, "zebra"},
      {"PRINTER", nullptr, "lab", nullptr, nullptr, "lab"},
      {"the user's lpoptions", nullptr, nullptr, "Default zebra\n", nullptr, "zebra"},
      {"the system's lpoptions", nullptr, nullptr, nullptr, "Default lab\n", "lab"},
  };
  for (const Case& c : cases) {
    fs::remove(home / ".cups/lpoptions");
    fs::remove(settings / "lpoptions");
    if (c.userOptions) std::ofstream(home / ".cups/lpoptions") << c.userOptions;
    if (c.systemOptions) std::ofstream(settings / "lpoptions") << c.systemOptions;
    const host_test::ScopedEnvironment server("CUPS_SERVER", server_->socket().c_str());
    const host_test::ScopedEnvironment root("CUPS_SERVERROOT", settings.c_str());
    const host_test::ScopedEnvironment user("HOME", home.c_str());
    const host_test::ScopedEnvironment lpdest("LPDEST", c.lpdest);
    const host_test::ScopedEnvironment printer("PRINTER", c.printer);
    const platform::host::PrinterFacts facts = platform::host::ReadPrinterFacts(platform::host::LibraryCupsSource());
    ASSERT_TRUE(facts.server.has_value()) << c.what;
    EXPECT_EQ(facts.server->origin, server_->socket()) << c.what;
    ASSERT_TRUE(facts.queues.Known()) << c.what << ": " << facts.queues.origin << "\n" << server_->Log();
    EXPECT_EQ(facts.queues.origin, "CUPS: 3 queues") << c.what;
    ASSERT_TRUE(facts.defaultQueue && facts.defaultQueue->Known()) << c.what;
    EXPECT_EQ(facts.defaultQueue->value, c.expected) << c.what;
    EXPECT_EQ(facts.defaultQueue->origin, std::string("CUPS: the default destination ") + c.expected) << c.what;
  }
}

// A server that takes the connection and never answers.
class SilentServer {
 public:
  explicit SilentServer(const fs::path& path) : path_(path.string()) {
    fd_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::snprintf(address.sun_path, sizeof address.sun_path, "%s", path_.c_str());
    if (fd_ >= 0 && (::bind(fd_, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 || ::listen(fd_, 8) != 0)) {
      ::close(fd_);
      fd_ = -1;
    }
  }
  ~SilentServer() {
    if (fd_ >= 0) ::close(fd_);
  }
  SilentServer(const SilentServer&) = delete;
  SilentServer& operator=(const SilentServer&) = delete;
  bool ok() const { return fd_ >= 0; }

 private:
  std::string path_;
  int fd_ = -1;
};

class HostPrintersWithoutServer : public ::testing::Test {
 protected:
  velmar::testing::TemporaryTree folder_;
};

TEST_F(HostPrintersWithoutServer, TheSpoolerCannotBeAskedAndSaysSoAtOnce) {
  ASSERT_TRUE(folder_.ok());
  FreshSpooler fresh(folder_.Root() + "/cups.sock");
  const auto start = Clock::now();
  std::vector<PRINTER_INFO> printers{{"stale", ""}};
  EXPECT_FALSE(fresh.spooler.EnumPrintersA(printers));
  EXPECT_TRUE(printers.empty());
  DEFAULT_PRINTER current;
  EXPECT_FALSE(fresh.spooler.GetDefaultPrinterA(current));
  const double elapsed = MillisecondsSince(start);
  std::printf("[ figures  ] spooler without a server: %.3f ms\n", elapsed);
  EXPECT_LT(elapsed, 1000.0) << "a refused connection should not hold the snapshot";
}

TEST_F(HostPrintersWithoutServer, TheRecordSaysNoServerAnswersAndNamesTheOneAsked) {
  ASSERT_TRUE(folder_.ok());
  const std::string socket = folder_.Root() + "/cups.sock";
  const host_test::ScopedEnvironment server("CUPS_SERVER", socket.c_str());
  const platform::host::PrinterFacts facts = platform::host::ReadPrinterFacts(platform::host::LibraryCupsSource());
  EXPECT_FALSE(facts.answered);
  EXPECT_FALSE(facts.queues.Known());
  EXPECT_EQ(facts.queues.origin, "no CUPS server answers");
  EXPECT_FALSE(facts.defaultQueue.has_value()) << "no server answered to name one";
  ASSERT_TRUE(facts.server && facts.server->Known());
  EXPECT_EQ(facts.server->origin, socket);
}

TEST_F(HostPrintersWithoutServer, TheComponentsPrinterIsEmpty) {
  ASSERT_TRUE(folder_.ok());
  const std::string environment = "env -u LPDEST -u PRINTER CUPS_SERVER=" +
                                  Quoted(folder_.Root() + "/cups.sock") + " LPDEST=office ";
  const auto report = RunReport(environment);
  ASSERT_EQ(report.count("prnName"), 1u) << "no report";
  EXPECT_EQ(report.at("prnName"), "") << "a default named by the user is no printer without a server";
}

TEST_F(HostPrintersWithoutServer, AServerThatNeverAnswersIsGivenUpOn) {
  ASSERT_TRUE(folder_.ok());
  const fs::path socketPath = folder_.Root() + "/silent.sock";
  SilentServer silent(socketPath);
  ASSERT_TRUE(silent.ok());
  FreshSpooler fresh(socketPath.string());
  const auto start = Clock::now();
  std::vector<PRINTER_INFO> printers;
  EXPECT_FALSE(fresh.spooler.EnumPrintersA(printers));
  const double elapsed = MillisecondsSince(start);
  std::printf("[ figures  ] spooler with a server that never answers: %.0f ms\n", elapsed);
  EXPECT_LT(elapsed, 10'000.0) << "libcups alone would wait without end";
}

// A print server of the test's own on a Unix socket: it takes each
// connection, reads the request and answers by `answer`, which writes on the
// connection until it is done, the client goes or the server is stopped.
class ScriptedServer {
 public:
  using Answer = std::function<void(int fd, const std::atomic<bool>& stopping)>;
  ScriptedServer(const fs::path& path, Answer answer) : answer_(std::move(answer)) {
    listener_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::snprintf(address.sun_path, sizeof address.sun_path, "%s", path.c_str());
    if (listener_ < 0 || ::bind(listener_, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(listener_, 8) != 0) {
      return;
    }
    thread_ = std::thread([this] { Serve(); });
  }
  ~ScriptedServer() {
    stopping_ = true;
    if (listener_ >= 0) ::shutdown(listener_, SHUT_RDWR);
    if (thread_.joinable()) thread_.join();
    if (listener_ >= 0) ::close(listener_);
  }
  ScriptedServer(const ScriptedServer&) = delete;
  ScriptedServer& operator=(const ScriptedServer&) = delete;
  bool ok() const { return thread_.joinable(); }

 private:
  // The Content-Length a request's header states; 0 without one.
  static std::size_t BodyLength(const std::string& header) {
    std::string lower = header;
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    const std::size_t at = lower.find("\r\ncontent-length:");
    return at == std::string::npos ? 0 : std::strtoul(header.c_str() + at + 17, nullptr, 10);
  }

  void Serve() {
    while (!stopping_) {
      pollfd ready{listener_, POLLIN, 0};
      if (::poll(&ready, 1, 50) <= 0) continue;
      const int client = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
      if (client < 0) continue;
      // The request: its header, then its body of the length the header
      // states, as an HTTP server reads it before it answers (libcups sends
      // the body after the header, and a server that closed before it came
      // would cut the request short). A second at most for the body.
      std::string request;
      char buffer[4096];
      while (request.find("\r\n\r\n") == std::string::npos) {
        const ssize_t n = ::read(client, buffer, sizeof buffer);
        if (n <= 0) break;
        request.append(buffer, static_cast<std::size_t>(n));
      }
      const std::size_t headerEnd = request.find("\r\n\r\n");
      const std::size_t wanted =
          headerEnd == std::string::npos ? 0 : headerEnd + 4 + BodyLength(request.substr(0, headerEnd));
      while (request.size() < wanted) {
        pollfd more{client, POLLIN, 0};
        if (::poll(&more, 1, 1000) <= 0) break;
        const ssize_t n = ::read(client, buffer, sizeof buffer);
        if (n <= 0) break;
        request.append(buffer, static_cast<std::size_t>(n));
      }
      answer_(client, stopping_);
      ::close(client);
    }
  }

  Answer answer_;
  int listener_ = -1;
  std::atomic<bool> stopping_{false};
  std::thread thread_;
};

bool SendAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t sent = ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (sent <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(sent));
  }
  return true;
}

// IPP's encoding of one attribute: value tag, name, value.
std::string IppAttribute(char tag, std::string_view name, std::string_view value) {
  std::string out(1, tag);
  out += static_cast<char>(name.size() >> 8), out += static_cast<char>(name.size() & 0xFF), out += name;
  out += static_cast<char>(value.size() >> 8), out += static_cast<char>(value.size() & 0xFF), out += value;
  return out;
}

TEST_F(HostPrintersWithoutServer, AServerThatAnswersSlowlyWithoutEndOrTooMuchIsGivenUpOnInTime) {
  ASSERT_TRUE(folder_.ok());
  const std::string okHeader = "HTTP/1.1 200 OK\r\nContent-Type: application/ipp\r\n";
  struct Case {
    const char* what;
    ScriptedServer::Answer answer;
  } const cases[] = {
      {"sends a byte every 0.5 s",
       [okHeader](int fd, const std::atomic<bool>& stopping) {
         const std::string response = okHeader + "Content-Length: 1000\r\n\r\n" + std::string(1000, '\0');
         for (const char c : response) {
           if (stopping || !SendAll(fd, std::string_view(&c, 1))) return;
           std::this_thread::sleep_for(std::chrono::milliseconds(500));
         }
       }},
      // Faster than libcups' own quarter-second waits look at the deadline:
      // only the watchdog ends it.
      {"sends a byte every 0.2 s",
       [okHeader](int fd, const std::atomic<bool>& stopping) {
         const std::string response = okHeader + "Content-Length: 1000\r\n\r\n" + std::string(1000, '\0');
         for (const char c : response) {
           if (stopping || !SendAll(fd, std::string_view(&c, 1))) return;
           std::this_thread::sleep_for(std::chrono::milliseconds(200));
         }
       }},
      // A well-formed list of printers, whole, but larger than the cap and
      // without a stated length: the reading stops at the cap.
      {"lists 9 MiB of printers without stating their length",
       [okHeader](int fd, const std::atomic<bool>& stopping) {
         std::string ipp = {2, 0, 0, 0, 0, 0, 0, 1, 1};
         ipp += IppAttribute(0x47, "attributes-charset", "utf-8");
         if (!SendAll(fd, okHeader + "Connection: close\r\n\r\n" + ipp)) return;
         std::string batch;
         // Long descriptions: few attributes to decode, so that the cap, not
         // the deadline, ends the reading.
         const std::string info(32000, 'x');
         for (int n = 0; batch.size() < 0x10000; ++n)
           batch += '\x04' + IppAttribute(0x42, "printer-name", "q" + std::to_string(n)) +
                    IppAttribute(0x41, "printer-info", info);
         for (std::size_t sent = 0; !stopping && sent < (9u << 20); sent += batch.size())
           if (!SendAll(fd, batch)) return;
         SendAll(fd, "\x03");
       }},
      {"never ends its answer",
       [okHeader](int fd, const std::atomic<bool>& stopping) {
         if (!SendAll(fd, okHeader + "Transfer-Encoding: chunked\r\n\r\n")) return;
         const std::string chunk = "10000\r\n" + std::string(0x10000, 'x') + "\r\n";
         while (!stopping && SendAll(fd, chunk)) {
         }
       }},
      {"lists a million printers in 100 MB",
       [okHeader](int fd, const std::atomic<bool>& stopping) {
         constexpr std::size_t kLength = 100'000'000;
         std::string head = okHeader + "Content-Length: " + std::to_string(kLength) + "\r\n\r\n";
         std::string ipp = {2, 0, 0, 0, 0, 0, 0, 1, 1};
         ipp += IppAttribute(0x47, "attributes-charset", "utf-8");
         std::size_t sent = 0;
         if (!SendAll(fd, head + ipp)) return;
         sent += ipp.size();
         std::string batch;
         for (int n = 0; !stopping && sent < kLength; ++n) {
           batch += '\x04' + IppAttribute(0x42, "printer-name", "q" + std::to_string(n)) +
                    IppAttribute(0x45, "device-uri", "file:///dev/null");
           if (batch.size() < 0x10000) continue;
           batch.resize(std::min(batch.size(), kLength - 1 - sent));
           if (!SendAll(fd, batch)) return;
           sent += batch.size();
           batch.clear();
         }
         SendAll(fd, "\x03");
       }},
  };
  for (const Case& c : cases) {
    const fs::path socketPath = folder_.Root() + "/scripted.sock";
    fs::remove(socketPath);
    ScriptedServer server(socketPath, c.answer);
    ASSERT_TRUE(server.ok()) << c.what;
    FreshSpooler fresh(socketPath.string());
    const auto start = Clock::now();
    std::vector<PRINTER_INFO> printers;
    EXPECT_FALSE(fresh.spooler.EnumPrintersA(printers)) << c.what;
    const double elapsed = MillisecondsSince(start);
    std::printf("[ figures  ] spooler with a server that %s: %.0f ms\n", c.what, elapsed);
    EXPECT_TRUE(printers.empty()) << c.what;
    EXPECT_LT(elapsed, 10'000.0) << c.what << ": libcups alone would read on for minutes";
  }
}

TEST_F(HostPrintersWithoutServer, AQueueWhoseNameHoldsAControlCharacterIsNoQueue) {
  ASSERT_TRUE(folder_.ok());
  std::string ipp = {2, 0, 0, 0, 0, 0, 0, 1, 1};
  ipp += IppAttribute(0x47, "attributes-charset", "utf-8");
  for (const char* name : {"office", "lab\nbreak: injected", "zebra\x1b]0;owned\x07", "hall"})
    ipp += '\x04' + IppAttribute(0x42, "printer-name", name) + IppAttribute(0x45, "device-uri", "file:///dev/null");
  ipp += '\x03';
  const std::string response = "HTTP/1.1 200 OK\r\nContent-Type: application/ipp\r\nContent-Length: " +
                               std::to_string(ipp.size()) + "\r\n\r\n" + ipp;
  const fs::path socketPath = folder_.Root() + "/scripted.sock";
  ScriptedServer server(socketPath, [&](int fd, const std::atomic<bool>&) { SendAll(fd, response); });
  ASSERT_TRUE(server.ok());
  FreshSpooler fresh(socketPath.string());
  std::vector<PRINTER_INFO> printers;
  ASSERT_TRUE(fresh.spooler.EnumPrintersA(printers));
  std::vector<std::string> names;
  for (const auto& printer : printers) names.push_back(printer.pPrinterName);
  EXPECT_EQ(names, (std::vector<std::string>{"office", "hall"}));
}

// An IPP answer listing `count` queues q0, q1, ... printing to /dev/null.
std::string QueueList(int count) {
  std::string ipp = {2, 0, 0, 0, 0, 0, 0, 1, 1};
  ipp += IppAttribute(0x47, "attributes-charset", "utf-8");
  for (int n = 0; n < count; ++n)
    ipp += '\x04' + IppAttribute(0x42, "printer-name", "q" + std::to_string(n)) +
           IppAttribute(0x45, "device-uri", "file:///dev/null");
  ipp += '\x03';
  return "HTTP/1.1 200 OK\r\nContent-Type: application/ipp\r\nContent-Length: " + std::to_string(ipp.size()) +
         "\r\n\r\n" + ipp;
}

// A server that answers the list and then stalls: every later request (the
// default destination's) is taken and never answered. The list stands, the
// default is missing, and the query ends within its bound all the same.
TEST_F(HostPrintersWithoutServer, AServerThatStallsAfterTheListGivesTheListWithoutADefaultInTime) {
  ASSERT_TRUE(folder_.ok());
  const std::string list = QueueList(3);
  std::atomic<int> requests{0};
  const fs::path socketPath = folder_.Root() + "/scripted.sock";
  ScriptedServer server(socketPath, [&](int fd, const std::atomic<bool>& stopping) {
    if (requests++ == 0) {
      SendAll(fd, list);
      return;
    }
    while (!stopping) std::this_thread::sleep_for(std::chrono::milliseconds(20));
  });
  ASSERT_TRUE(server.ok());
  FreshSpooler fresh(socketPath.string());
  const auto start = Clock::now();
  std::vector<PRINTER_INFO> printers;
  const bool listed = fresh.spooler.EnumPrintersA(printers);
  DEFAULT_PRINTER current;
  const bool hasDefault = fresh.spooler.GetDefaultPrinterA(current);
  const double elapsed = MillisecondsSince(start);
  std::printf("[ figures  ] spooler with a server that stalls after the list: %.0f ms\n", elapsed);
  ASSERT_TRUE(listed);
  EXPECT_EQ(printers.size(), 3u);
  EXPECT_FALSE(hasDefault);
  EXPECT_GE(requests.load(), 2) << "the default destination was not asked";
  EXPECT_LT(elapsed, 10'000.0) << "the default destination's query waited past the deadline";
}

// The list's size cap, not the deadline, ends a server that streams fast
// without end: the client goes after some 8 MiB, long before the deadline
// would have let it read hundreds. A list of some MiB is read whole.
TEST_F(HostPrintersWithoutServer, TheSizeCapEndsAFastEndlessListAndAListOfSomeMegabytesIsReadWhole) {
  ASSERT_TRUE(folder_.ok());
  std::atomic<std::size_t> sentBeforeTheClientWent{0};
  const fs::path endless = folder_.Root() + "/endless.sock";
  {
    ScriptedServer server(endless, [&](int fd, const std::atomic<bool>& stopping) {
      std::string head = "HTTP/1.1 200 OK\r\nContent-Type: application/ipp\r\nTransfer-Encoding: chunked\r\n\r\n";
      if (!SendAll(fd, head)) return;
      const std::string chunk = "10000\r\n" + std::string(0x10000, 'x') + "\r\n";
      std::size_t sent = 0;
      while (!stopping && SendAll(fd, chunk)) sent += chunk.size();
      sentBeforeTheClientWent = sent;
    });
    ASSERT_TRUE(server.ok());
    FreshSpooler fresh(endless.string());
    std::vector<PRINTER_INFO> printers;
    EXPECT_FALSE(fresh.spooler.EnumPrintersA(printers));
  }
  std::printf("[ figures  ] an endless list: the client went after %zu bytes\n", sentBeforeTheClientWent.load());
  EXPECT_LT(sentBeforeTheClientWent.load(), std::size_t{16} << 20) << "read on past the size cap";

  const std::string large = QueueList(60'000);  // some 3.3 MB, read within the deadline on a busy machine
  ASSERT_GT(large.size(), std::size_t{3} << 20);
  const fs::path below = folder_.Root() + "/below.sock";
  // The default destination's request, after the list, gets the short
  // answer of a server without a default.
  const std::string noDefault = QueueList(0);
  std::atomic<int> requests{0};
  ScriptedServer server(below, [&](int fd, const std::atomic<bool>&) { SendAll(fd, requests++ == 0 ? large : noDefault); });
  ASSERT_TRUE(server.ok());
  FreshSpooler fresh(below.string());
  std::vector<PRINTER_INFO> printers;
  const auto start = Clock::now();
  const bool listed = fresh.spooler.EnumPrintersA(printers);
  std::printf("[ figures  ] a list of %zu bytes: %.0f ms\n", large.size(), MillisecondsSince(start));
  ASSERT_TRUE(listed);
  EXPECT_EQ(printers.size(), 60'000u);
}

TEST(HostPrintersMany, FiveHundredQueuesAreListedWithinTheQueryAndTheirDefaultFound) {
  if (::access(kCupsd, X_OK) != 0) GTEST_SKIP() << kCupsd << " is not installed (package cups-daemon)";
  OwnCupsServer server(500);
  ASSERT_TRUE(server.ok()) << server.problem();
  ASSERT_EQ(server.Run("lpadmin -d q0250"), 0) << server.Log();
  FreshSpooler fresh(server.socket());
  const auto start = Clock::now();
  std::vector<PRINTER_INFO> printers;
  ASSERT_TRUE(fresh.spooler.EnumPrintersA(printers)) << server.Log();
  DEFAULT_PRINTER current;
  const bool hasDefault = fresh.spooler.GetDefaultPrinterA(current);
  std::printf("[ figures  ] spooler with 500 queues: %.1f ms\n", MillisecondsSince(start));
  ASSERT_EQ(printers.size(), 500u);
  EXPECT_EQ(printers.front().pPrinterName, "q0000");
  EXPECT_EQ(printers.back().pPrinterName, "q0499");
  EXPECT_EQ(printers.back().pPortName, "file:///dev/null");
  ASSERT_TRUE(hasDefault);
  EXPECT_EQ(current.pPrinterName, "q0250");
}

}  // namespace
