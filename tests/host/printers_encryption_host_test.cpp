// The printer list over an encrypted connection, as the user's CUPS client
// settings ask for it: a CUPS server of the test's own behind a relay that
// speaks TLS only (socat with a certificate the test makes), named by a
// client.conf with "Encryption Always". The report lists the server's
// printer as lpstat lists its queues; without the setting the relay, which
// takes no plain HTTP, gives no printer. With "Encryption Required", through
// a relay that passes plain bytes and logs them, the connection is upgraded
// to TLS (the server makes its own certificate) before the list is asked.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <regex>
#include <string>
#include <thread>

#include "tests/host/child_process.h"
#include "tests/host/own_cups_server.h"
#include "tests/host/shell.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using host_test::OwnCupsServer;
using host_test::Quoted;
using host_test::ReadAll;
using velmar::testing::Shell;

constexpr const char* kSocat = "/usr/bin/socat";

// socat taking connections on a loopback port of its own choosing and
// passing them on to a Unix socket: speaking TLS only, with a throwaway
// certificate for localhost and 127.0.0.1 made in `folder`, or, `plain`,
// passing every byte as it is and writing what passes to its log.
class TlsRelay {
 public:
  TlsRelay(const fs::path& folder, const std::string& target, bool plain = false) {
    const std::string key = (folder / "relay-key.pem").string();
    const std::string cert = (folder / "relay-cert.pem").string();
    log_ = (folder / (plain ? "plain-relay.log" : "relay.log")).string();
    const std::string& log = log_;
    const std::string make = "openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -days 2"
                             " -subj /CN=localhost -addext subjectAltName=DNS:localhost,IP:127.0.0.1 -keyout " +
                             Quoted(key) + " -out " + Quoted(cert) + " >/dev/null 2>&1";
    if (std::system(make.c_str()) != 0) {
      problem_ = "openssl could not make a certificate";
      return;
    }
    const std::string listen = plain ? std::string("TCP-LISTEN:0,bind=127.0.0.1,fork,reuseaddr")
                                     : "OPENSSL-LISTEN:0,bind=127.0.0.1,fork,reuseaddr,verify=0,cert=" + cert +
                                           ",key=" + key;
    const std::string connect = "UNIX-CONNECT:" + target;
    pid_ = ::fork();
    if (pid_ == 0) {
      const int fd = ::open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
      if (fd >= 0) ::dup2(fd, STDERR_FILENO);
      // -v: what passes, as text, on the standard error (the log).
      ::execl(kSocat, kSocat, "-d", "-d", plain ? "-v" : "-d", listen.c_str(), connect.c_str(),
              static_cast<char*>(nullptr));
      ::_exit(127);
    }
    // socat says which port it took: "listening on AF=2 127.0.0.1:PORT".
    const std::regex listening("listening on AF=2 127\\.0\\.0\\.1:([0-9]+)");
    const auto deadline = Clock::now() + std::chrono::seconds(15);
    while (Clock::now() < deadline) {
      std::smatch match;
      const std::string said = ReadAll(log);
      if (std::regex_search(said, match, listening)) {
        port_ = std::stoi(match[1]);
        return;
      }
      if (::waitpid(pid_, nullptr, WNOHANG) == pid_) {
        pid_ = 0;
        problem_ = "socat ended: " + said;
        return;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    problem_ = "socat did not listen within 15 s: " + ReadAll(log);
  }
  ~TlsRelay() { host_test::StopChild(pid_, std::chrono::seconds(5)); }
  TlsRelay(const TlsRelay&) = delete;
  TlsRelay& operator=(const TlsRelay&) = delete;

  bool ok() const { return problem_.empty(); }
  const std::string& problem() const { return problem_; }
  int port() const { return port_; }
  std::string Log() const { return ReadAll(log_); }

 private:
  std::string log_;
  pid_t pid_ = 0;
  int port_ = 0;
  std::string problem_;
};

class HostPrintersEncrypted : public ::testing::Test {
 protected:
  void SetUp() override {
    if (::access(host_test::kCupsd, X_OK) != 0) GTEST_SKIP() << "cupsd is not installed (package cups-daemon)";
    if (::access(kSocat, X_OK) != 0) GTEST_SKIP() << "socat is not installed (scripts/setup installs it)";
    if (std::system("command -v lpadmin >/dev/null 2>&1 && command -v openssl >/dev/null 2>&1") != 0)
      GTEST_SKIP() << "lpadmin or openssl is not installed";
    server_.emplace();
    ASSERT_TRUE(server_->ok()) << server_->problem();
    ASSERT_EQ(server_->Run("lpadmin -p office -E -v file:///dev/null"), 0) << server_->Log();
    ASSERT_EQ(server_->Run("lpadmin -p lab -E -v file:///dev/null"), 0) << server_->Log();
    ASSERT_EQ(server_->Run("lpadmin -d office"), 0) << server_->Log();
    relay_.emplace(server_->folder(), server_->socket());
    ASSERT_TRUE(relay_->ok()) << relay_->problem();
  }

  // The user's client settings as a client.conf, and nothing else of the
  // user's: the server is the relay, certificates are trusted and kept in
  // the test's own home folder.
  std::string ClientSettings(const std::string& settings, int port = 0) const {
    const fs::path client = server_->folder() / "client";
    std::ofstream(client / "client.conf") << "ServerName 127.0.0.1:" << (port != 0 ? port : relay_->port()) << "\n"
                                          << settings;
    return "env -u LPDEST -u PRINTER -u CUPS_SERVER -u CUPS_ENCRYPTION CUPS_SERVERROOT=" + Quoted(client.string()) +
           " HOME=" + Quoted((server_->folder() / "home").string()) + " ";
  }

  std::optional<OwnCupsServer> server_;
  std::optional<TlsRelay> relay_;
};

TEST_F(HostPrintersEncrypted, ATlsOnlyServerIsAskedOverTlsWhereTheClientSettingsAskForIt) {
  const std::string environment = ClientSettings("Encryption Always\n");
  const std::string lpstat = Shell(environment + "lpstat -p 2>&1");
  ASSERT_NE(lpstat.find("printer office"), std::string::npos) << "the relay does not work: " << lpstat;
  const auto start = Clock::now();
  const auto report = velmar::testing::ReportLines(Shell(environment + VELMAR_REPORT_TOOL));
  std::printf("[ figures  ] report through the TLS relay: %.0f ms\n",
              std::chrono::duration<double, std::milli>(Clock::now() - start).count());
  ASSERT_EQ(report.count("prnName"), 1u) << "no report";
  EXPECT_EQ(report.at("prnName"), "office") << server_->Log();
}

TEST_F(HostPrintersEncrypted, PlainHttpToATlsOnlyServerListsNoPrinter) {
  const std::string environment = ClientSettings("");
  const auto report = velmar::testing::ReportLines(Shell(environment + VELMAR_REPORT_TOOL));
  ASSERT_EQ(report.count("prnName"), 1u) << "no report";
  EXPECT_EQ(report.at("prnName"), "");
}

// "Encryption Required" through a relay that passes plain bytes: the
// connection is upgraded to TLS before the printer list is asked for, so
// the list is listed and no queue's name passes in the clear.
TEST_F(HostPrintersEncrypted, RequiredEncryptionUpgradesBeforeTheListIsAsked) {
  TlsRelay plain(server_->folder(), server_->socket(), true);
  ASSERT_TRUE(plain.ok()) << plain.problem();
  const std::string environment = ClientSettings("Encryption Required\n", plain.port());
  const auto report = velmar::testing::ReportLines(Shell(environment + VELMAR_REPORT_TOOL));
  ASSERT_EQ(report.count("prnName"), 1u) << "no report";
  EXPECT_EQ(report.at("prnName"), "office") << server_->Log() << plain.Log();
  const std::string passed = plain.Log();
  EXPECT_NE(passed.find("Upgrade: TLS"), std::string::npos) << passed;
  EXPECT_EQ(passed.find("office"), std::string::npos) << "a queue's name passed in the clear";
}

}  // namespace
