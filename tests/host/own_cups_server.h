// A CUPS server of a host test's own: cupsd in the foreground on its own
// configuration, spool and Unix socket, all in a temporary folder.
#pragma once

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "tests/host/child_process.h"
#include "tests/unit/temporary_tree.h"

namespace host_test {

namespace fs = std::filesystem;

inline constexpr const char* kCupsd = "/usr/sbin/cupsd";

// Single-quoted for the shell.
inline std::string Quoted(const std::string& text) {
  std::string quoted = "'";
  for (const char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

inline std::string ReadAll(const fs::path& path) {
  std::ifstream in(path);
  std::stringstream content;
  content << in.rdbuf();
  return content.str();
}

inline bool Connects(const std::string& socketPath) {
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::snprintf(address.sun_path, sizeof address.sun_path, "%s", socketPath.c_str());
  const bool connected = ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
  ::close(fd);
  return connected;
}

// cupsd in the foreground on its own configuration, spool and socket, all in
// a temporary folder; stopped and removed when the object goes.
class OwnCupsServer {
 public:
  // With `queues`, that many raw queues q0000, q0001, ... printing to
  // /dev/null are there from the start, as the server finds them in its
  // printers.conf.
  explicit OwnCupsServer(int queues = 0) {
    if (!folder_.ok()) {
      problem_ = "no temporary folder";
      return;
    }
    const fs::path root = folder_.Root();
    for (const char* dir : {"spool", "cache", "state", "log", "client", "home", "ssl"})
      fs::create_directory(root / dir);
    socket_ = (root / "cups.sock").string();
    std::ofstream(root / "cupsd.conf") << "Listen " << socket_ << "\n"
                                       << "LogLevel warn\n"
                                       << "Browsing No\n"
                                       << "WebInterface No\n"
                                       << "DefaultAuthType None\n"
                                       << "<Location />\n  Order allow,deny\n  Allow all\n</Location>\n"
                                       << "<Policy default>\n  <Limit All>\n    Order allow,deny\n    Allow all\n"
                                       << "  </Limit>\n</Policy>\n";
    // FileDevice lets a queue print to file:///dev/null.
    std::ofstream(root / "cups-files.conf") << "ServerRoot " << root.string() << "\n"
                                            << "RequestRoot " << (root / "spool").string() << "\n"
                                            << "TempDir " << (root / "spool").string() << "\n"
                                            << "CacheDir " << (root / "cache").string() << "\n"
                                            << "StateDir " << (root / "state").string() << "\n"
                                            << "ErrorLog " << (root / "log/error_log").string() << "\n"
                                            << "AccessLog " << (root / "log/access_log").string() << "\n"
                                            << "PageLog " << (root / "log/page_log").string() << "\n"
                                            << "FileDevice Yes\n"
                                            // Its own certificate, made when a client asks for TLS.
                                            << "ServerKeychain " << (root / "ssl").string() << "\n"
                                            << "SystemGroup root\n";
    std::ofstream printers(root / "printers.conf");
    for (int n = 0; n < queues; ++n) {
      char name[16];
      std::snprintf(name, sizeof name, "q%04d", n);
      printers << "<Printer " << name << ">\nDeviceURI file:///dev/null\nState Idle\nAccepting Yes\n</Printer>\n";
    }
    printers.close();
    Start();
  }

  ~OwnCupsServer() { host_test::StopChild(pid_, std::chrono::seconds(5)); }
  OwnCupsServer(const OwnCupsServer&) = delete;
  OwnCupsServer& operator=(const OwnCupsServer&) = delete;

  bool ok() const { return problem_.empty(); }
  const std::string& problem() const { return problem_; }
  const std::string& socket() const { return socket_; }
  fs::path folder() const { return folder_.Root(); }

  // The client settings that name this server and nothing of the user's:
  // no lpoptions, no client.conf, no LPDEST or PRINTER.
  std::string ClientEnvironment() const {
    return "env -u LPDEST -u PRINTER CUPS_SERVER=" + Quoted(socket_) +
           " CUPS_SERVERROOT=" + Quoted((folder() / "client").string()) +
           " HOME=" + Quoted((folder() / "home").string()) + " ";
  }
  // Runs a CUPS tool against this server; its exit status.
  int Run(const std::string& command) const {
    return std::system((ClientEnvironment() + command + " >>" + Quoted((folder() / "log/tools").string()) + " 2>&1")
                           .c_str());
  }
  std::string Log() const {
    return ReadAll(folder() / "log/cupsd.out") + ReadAll(folder() / "log/error_log") + ReadAll(folder() / "log/tools");
  }

 private:
  void Start() {
    const std::string out = (folder() / "log/cupsd.out").string();
    const std::string conf = (folder() / "cupsd.conf").string();
    const std::string files = (folder() / "cups-files.conf").string();
    pid_ = ::fork();
    if (pid_ < 0) {
      problem_ = "fork failed";
      return;
    }
    if (pid_ == 0) {
      const int fd = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
      if (fd >= 0) {
        ::dup2(fd, STDOUT_FILENO);
        ::dup2(fd, STDERR_FILENO);
      }
      ::execl(kCupsd, kCupsd, "-f", "-c", conf.c_str(), "-s", files.c_str(), static_cast<char*>(nullptr));
      ::_exit(127);
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(15);
    while (std::chrono::steady_clock::now() < deadline) {
      if (Connects(socket_)) return;
      int status = 0;
      if (::waitpid(pid_, &status, WNOHANG) == pid_) {
        pid_ = 0;
        problem_ = "cupsd exited with status " + std::to_string(status) + ":\n" + Log();
        return;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    problem_ = "cupsd did not listen within 15 s:\n" + Log();
  }

  velmar::testing::TemporaryTree folder_;
  std::string socket_;
  pid_t pid_ = 0;
  std::string problem_;
};

}  // namespace host_test
