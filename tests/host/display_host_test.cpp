// The screen on this machine: a virtual X server of a known mode, no server
// at all, and DISPLAY names that lead nowhere.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <algorithm>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/display.h"
#include "tests/host/child_process.h"
#include "tests/host/locale_environment.h"
#include "tests/unit/temporary_tree.h"

extern char** environ;

namespace {

using namespace platform;

using host_test::ScopedEnvironment;

constexpr uid_t kNobody = 65534;

// A virtual X server on a display number it picks itself among the free
// ones; stopped when the object goes, whatever the test's outcome.
class ScopedXvfb {
 public:
  explicit ScopedXvfb(std::vector<std::string> extraArguments = {}) {
    int pipeEnds[2];
    if (::pipe(pipeEnds) != 0) return;
    std::vector<std::string> arguments = {"Xvfb", "-displayfd", std::to_string(pipeEnds[1]), "-screen", "0",
                                          "1024x768x24", "-nolisten", "tcp", "-noreset"};
    arguments.insert(arguments.end(), extraArguments.begin(), extraArguments.end());
    std::vector<char*> argv;
    for (auto& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addclose(&actions, pipeEnds[0]);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    if (posix_spawnp(&pid_, "Xvfb", &actions, nullptr, argv.data(), environ) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipeEnds[1]);

    // The server writes its display number once it accepts connections.
    std::string number;
    pollfd ready{pipeEnds[0], POLLIN, 0};
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (pid_ > 0 && std::chrono::steady_clock::now() < deadline && ::poll(&ready, 1, 100) >= 0) {
      if ((ready.revents & (POLLIN | POLLHUP)) == 0) continue;
      char c = 0;
      if (::read(pipeEnds[0], &c, 1) != 1 || c == '\n') break;
      number += c;
    }
    ::close(pipeEnds[0]);
    if (!number.empty()) display_ = ":" + number;
  }

  ~ScopedXvfb() { host_test::StopChild(pid_, std::chrono::seconds(2)); }
  ScopedXvfb(const ScopedXvfb&) = delete;
  ScopedXvfb& operator=(const ScopedXvfb&) = delete;

  // ":N", or empty when the server did not start.
  const std::string& Display() const { return display_; }
  void Signal(int signal) const {
    if (pid_ > 0) ::kill(pid_, signal);
  }

 private:
  pid_t pid_ = -1;
  std::string display_;
};

// What the process writes on stderr while the object lives.
class StderrCapture {
 public:
  StderrCapture() {
    std::fflush(stderr);
    saved_ = ::dup(STDERR_FILENO);
    file_ = std::tmpfile();
    ::dup2(::fileno(file_), STDERR_FILENO);
  }
  ~StderrCapture() {
    Restore();
    std::fclose(file_);
  }
  StderrCapture(const StderrCapture&) = delete;
  StderrCapture& operator=(const StderrCapture&) = delete;

  std::string Text() {
    Restore();
    std::string text;
    std::rewind(file_);
    char buffer[512];
    while (const std::size_t n = std::fread(buffer, 1, sizeof buffer, file_)) text.append(buffer, n);
    return text;
  }

 private:
  void Restore() {
    if (saved_ < 0) return;
    std::fflush(stderr);
    ::dup2(saved_, STDERR_FILENO);
    ::close(saved_);
    saved_ = -1;
  }
  int saved_ = -1;
  std::FILE* file_ = nullptr;
};

struct ScreenFigures {
  bool gotContext = false;
  int width = -1, height = -1, depth = -1;
};

// What the component does: the whole screen's context, three capabilities,
// the context released.
ScreenFigures ReadScreen() {
  ScreenFigures figures;
  const HDC dc = GetDC(nullptr);
  figures.gotContext = dc != nullptr;
  figures.width = GetDeviceCaps(dc, HORZRES);
  figures.height = GetDeviceCaps(dc, VERTRES);
  figures.depth = GetDeviceCaps(dc, BITSPIXEL);
  if (dc != nullptr) ReleaseDC(nullptr, dc);
  return figures;
}

bool SocketExists(int display) {
  struct stat info {};
  return ::stat(("/tmp/.X11-unix/X" + std::to_string(display)).c_str(), &info) == 0 ||
         ::stat(("/tmp/.X" + std::to_string(display) + "-lock").c_str(), &info) == 0;
}

// A display number no server holds.
std::string UnusedDisplay() {
  for (int display = 4711;; ++display) {
    if (!SocketExists(display)) return ":" + std::to_string(display);
  }
}

TEST(HostDisplay, AVirtualServerGivesItsScreensWidthHeightAndDepth) {
  ScopedXvfb server;
  ASSERT_FALSE(server.Display().empty()) << "Xvfb did not start (scripts/setup installs it)";
  const ScopedEnvironment display("DISPLAY", server.Display());

  const HDC dc = GetDC(nullptr);
  ASSERT_NE(dc, nullptr);
  EXPECT_EQ(GetDeviceCaps(dc, HORZRES), 1024);
  EXPECT_EQ(GetDeviceCaps(dc, VERTRES), 768);
  EXPECT_EQ(GetDeviceCaps(dc, BITSPIXEL), 24);
  EXPECT_EQ(GetDeviceCaps(dc, 0), 0) << "an index it does not know";

  // Two contexts are two handles, each released once.
  const HDC second = GetDC(nullptr);
  ASSERT_NE(second, nullptr);
  EXPECT_NE(second, dc);
  EXPECT_EQ(ReleaseDC(nullptr, dc), 1);
  EXPECT_EQ(GetDeviceCaps(dc, HORZRES), 0) << "a released context";
  EXPECT_EQ(ReleaseDC(nullptr, dc), 0);
  EXPECT_EQ(GetDeviceCaps(second, HORZRES), 1024);
  EXPECT_EQ(ReleaseDC(nullptr, second), 1);
}

TEST(HostDisplay, AContextOutlivesItsServer) {
  HDC dc = nullptr;
  {
    ScopedXvfb server;
    ASSERT_FALSE(server.Display().empty());
    const ScopedEnvironment display("DISPLAY", server.Display());
    dc = GetDC(nullptr);
    ASSERT_NE(dc, nullptr);
  }
  EXPECT_EQ(GetDeviceCaps(dc, VERTRES), 768);
  EXPECT_EQ(ReleaseDC(nullptr, dc), 1);
}

TEST(HostDisplay, AWindowsContextIsNotOneOfItsOwn) {
  ScopedXvfb server;
  ASSERT_FALSE(server.Display().empty());
  const ScopedEnvironment display("DISPLAY", server.Display());
  EXPECT_EQ(GetDC(reinterpret_cast<HWND>(0x1234)), nullptr);
  EXPECT_EQ(ReleaseDC(nullptr, reinterpret_cast<HDC>(0x1234)), 0);
  EXPECT_EQ(GetDeviceCaps(nullptr, HORZRES), 0);
}

// The screen as read now: no context, every figure zero, nothing printed.
void ExpectNoScreenAndNothingPrinted() {
  StderrCapture stderrText;
  const ScreenFigures figures = ReadScreen();
  EXPECT_EQ(stderrText.Text(), "");
  EXPECT_FALSE(figures.gotContext);
  EXPECT_EQ(figures.width, 0);
  EXPECT_EQ(figures.height, 0);
  EXPECT_EQ(figures.depth, 0);
}

// DISPLAY values under which there is no screen: unset, naming a display no
// server holds, and texts that name no display at all.
class HostDisplayWithoutScreen : public ::testing::TestWithParam<std::optional<std::string>> {};

TEST_P(HostDisplayWithoutScreen, GivesNoContextAllFiguresZeroAndPrintsNothing) {
  const ScopedEnvironment display("DISPLAY", GetParam());
  ExpectNoScreenAndNothingPrinted();
}

INSTANTIATE_TEST_SUITE_P(Displays, HostDisplayWithoutScreen,
                         ::testing::Values(std::nullopt, std::string(), UnusedDisplay(), UnusedDisplay() + ".3",
                                           std::string("garbage"), std::string(":::::"), std::string("unix:abc"),
                                           std::string("%s%s%n:0"), std::string("/tmp/no-such-socket:0"),
                                           std::string(5000, 'x') + ":0", std::string(":-1"),
                                           std::string(":99999999999999999999")));

// 16 random bytes in hexadecimal, as xauth takes a cookie; empty when
// there is no randomness to be had.
std::string RandomCookie() {
  std::string cookie;
  if (FILE* random = std::fopen("/dev/urandom", "rb")) {
    for (int byte = 0, n = 0; n < 16 && (byte = std::fgetc(random)) != EOF; ++n) {
      cookie += "0123456789abcdef"[byte >> 4];
      cookie += "0123456789abcdef"[byte & 15];
    }
    std::fclose(random);
  }
  return cookie;
}

// Adds `cookie` for `display` to the authority file `path` with xauth. The
// cookie reaches xauth on its standard input rather than its command line,
// so that no other user can learn it.
bool WriteCookie(const std::string& path, const std::string& display, const std::string& cookie) {
  if (std::system("command -v xauth >/dev/null 2>&1") != 0) return false;
  FILE* xauth = ::popen(("xauth -q -f " + path + " source - 2>/dev/null").c_str(), "w");
  if (xauth == nullptr) return false;
  std::fprintf(xauth, "add %s . %s\n", display.c_str(), cookie.c_str());
  return ::pclose(xauth) == 0;
}

TEST(HostDisplay, AServerThatRefusesTheConnectionGivesNoContext) {
  // A server that admits only clients holding its cookie; this one holds
  // none. The server reads its cookie file after it has started. The cookie
  // is random and in a private folder.
  const velmar::testing::TemporaryTree folder;
  ASSERT_TRUE(folder.ok()) << "no private temporary folder";
  const std::string authority = folder.Root() + "/Xauthority";
  const std::string cookie = RandomCookie();
  ASSERT_EQ(cookie.size(), 32U) << "no random cookie";
  ASSERT_TRUE(WriteCookie(authority, ":0", cookie))
      << "xauth did not write the cookie file (scripts/setup installs it)";
  ScopedXvfb server({"-auth", authority});
  ASSERT_FALSE(server.Display().empty());
  const ScopedEnvironment display("DISPLAY", server.Display());
  const ScopedEnvironment noCookie("XAUTHORITY", "/nonexistent/velmar-xauthority");

  // The server's reason for refusing is not printed; the figures are
  // simply not there.
  ExpectNoScreenAndNothingPrinted();
}

// An X server of the test's own on a Unix socket in a private folder: it
// takes each connection, reads the set-up request, sends `answer` (in
// pieces of `piece` bytes, `pause` apart, where a piece is given) and then
// stays silent, holding the connection, until it is stopped.
class FakeXServer {
 public:
  explicit FakeXServer(std::string answer, std::size_t piece = 0,
                       std::chrono::milliseconds pause = std::chrono::milliseconds(0))
      : answer_(std::move(answer)), piece_(piece), pause_(pause) {
    if (folder_.Root().empty()) return;
    socketPath_ = folder_.Root() + "/x.sock";
    listener_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::snprintf(address.sun_path, sizeof address.sun_path, "%s", socketPath_.c_str());
    if (listener_ < 0 || ::bind(listener_, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(listener_, 8) != 0 || ::pipe2(stop_, O_CLOEXEC) != 0) {
      socketPath_.clear();
      return;
    }
    thread_ = std::thread([this] { Serve(); });
  }
  ~FakeXServer() {
    if (thread_.joinable()) {
      const char c = 0;
      (void)!::write(stop_[1], &c, 1);
      thread_.join();
    }
    for (const int fd : {listener_, stop_[0], stop_[1]})
      if (fd >= 0) ::close(fd);
  }
  FakeXServer(const FakeXServer&) = delete;
  FakeXServer& operator=(const FakeXServer&) = delete;

  // DISPLAY for screen `screen` of this server; empty when it could not start.
  std::string Display(int screen = 0) const {
    return socketPath_.empty() ? "" : socketPath_ + ":0." + std::to_string(screen);
  }

 private:
  void Serve() {
    std::vector<int> clients;
    for (;;) {
      pollfd fds[2] = {{stop_[0], POLLIN, 0}, {listener_, POLLIN, 0}};
      if (::poll(fds, 2, -1) < 0 && errno != EINTR) break;
      if (fds[0].revents != 0) break;
      if ((fds[1].revents & POLLIN) == 0) continue;
      const int client = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
      if (client < 0) continue;
      clients.push_back(client);
      char request[12];
      std::size_t got = 0;
      while (got < sizeof request) {
        const ssize_t n = ::read(client, request + got, sizeof request - got);
        if (n <= 0) break;
        got += static_cast<std::size_t>(n);
      }
      if (piece_ == 0) {
        (void)!::send(client, answer_.data(), answer_.size(), MSG_NOSIGNAL);
        continue;
      }
      for (std::size_t at = 0; at < answer_.size(); at += piece_) {
        pollfd stop{stop_[0], POLLIN, 0};
        if (at > 0 && ::poll(&stop, 1, static_cast<int>(pause_.count())) != 0) break;
        if (::send(client, answer_.data() + at, std::min(piece_, answer_.size() - at), MSG_NOSIGNAL) < 0) break;
      }
    }
    for (const int client : clients) ::close(client);
  }

  velmar::testing::TemporaryTree folder_;
  std::string answer_;
  std::size_t piece_;
  std::chrono::milliseconds pause_;
  std::string socketPath_;
  int listener_ = -1;
  int stop_[2] = {-1, -1};
  std::thread thread_;
};

// The reply's header: accepted, protocol 11.0, `units` of four bytes to follow.
std::string AcceptedHeader(std::size_t units) {
  return std::string{1, 0, 11, 0, 0, 0, static_cast<char>(units & 0xFF), static_cast<char>(units >> 8)};
}

// An accepted set-up that claims `claimed` screens and holds one of
// 640 x 480 x 16 with one depth and one visual.
std::string OneScreenSetup(int claimed) {
  std::string body(32, '\0');
  body[16] = 4;  // vendor length
  body[20] = static_cast<char>(claimed);
  body[21] = 1;  // one pixmap format
  body += "fake" + std::string(8, '\0');
  std::string screen(40, '\0');
  screen[20] = static_cast<char>(640 & 0xFF), screen[21] = static_cast<char>(640 >> 8);
  screen[22] = static_cast<char>(480 & 0xFF), screen[23] = static_cast<char>(480 >> 8);
  screen[38] = 16;
  screen[39] = 1;  // one depth
  body += screen + std::string{16, 0, 1, 0, 0, 0, 0, 0} + std::string(24, '\0');
  return AcceptedHeader(body.size() / 4) + body;
}

double MillisecondsOf(const std::function<void()>& action) {
  const auto start = std::chrono::steady_clock::now();
  action();
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// A display query that does not end is a fault of its own; one that ends in
// this time is bounded, whatever the machine's load.
constexpr double kBoundMilliseconds = 10'000;

TEST(HostDisplay, AFakeServersWholeSetUpGivesItsScreen) {
  FakeXServer server(OneScreenSetup(1));
  ASSERT_FALSE(server.Display().empty());
  const ScopedEnvironment display("DISPLAY", server.Display());
  const ScreenFigures figures = ReadScreen();
  EXPECT_TRUE(figures.gotContext);
  EXPECT_EQ(figures.width, 640);
  EXPECT_EQ(figures.height, 480);
  EXPECT_EQ(figures.depth, 16);
}

TEST(HostDisplay, AServerThatStallsOrSendsASetUpThatDoesNotAddUpGivesNoContextInTime) {
  struct Case {
    const char* what;
    std::string answer;
    int screen;
  } const cases[] = {
      {"takes the connection and stays silent", "", 0},
      {"announces 256 KiB and sends 4 KiB", AcceptedHeader(0xFFFF) + std::string(4096, '\0'), 0},
      {"claims 255 screens, sends one: screen 1", OneScreenSetup(255), 1},
      {"claims 255 screens, sends one: screen 5", OneScreenSetup(255), 5},
      {"claims 255 screens, sends one: screen 0", OneScreenSetup(255), 0},
      {"refuses with a reason", std::string{0, 6, 11, 0, 0, 0, 2, 0} + "no way\n\n", 0},
  };
  for (const Case& c : cases) {
    FakeXServer server(c.answer);
    ASSERT_FALSE(server.Display().empty());
    const ScopedEnvironment display("DISPLAY", server.Display(c.screen));
    ScreenFigures figures;
    const double elapsed = MillisecondsOf([&] { figures = ReadScreen(); });
    std::printf("[ figures  ] a server that %s: %.0f ms\n", c.what, elapsed);
    EXPECT_FALSE(figures.gotContext) << c.what;
    EXPECT_EQ(figures.width, 0) << c.what;
    EXPECT_LT(elapsed, kBoundMilliseconds) << c.what;
  }
}

// A set-up that trickles in: one that is whole within the query's deadline
// gives its screen, read piece by piece; one that would take eight seconds
// is given up at the deadline for the whole query, not waited for piece by
// piece: eight seconds of them would give the screen after all.
TEST(HostDisplay, ASetUpThatTricklesInIsReadWithinTheQuerysDeadline) {
  using std::chrono::milliseconds;
  const std::string setup = OneScreenSetup(1);
  {
    FakeXServer server(setup, 16, milliseconds(40));  // 8 pieces, 0.3 s
    ASSERT_FALSE(server.Display().empty());
    const ScopedEnvironment display("DISPLAY", server.Display());
    const ScreenFigures figures = ReadScreen();
    EXPECT_TRUE(figures.gotContext) << "a set-up whole in 0.3 s";
    EXPECT_EQ(figures.width, 640);
  }
  FakeXServer server(setup, 3, milliseconds(200));  // 42 pieces, 8.2 s
  ASSERT_FALSE(server.Display().empty());
  const ScopedEnvironment display("DISPLAY", server.Display());
  ScreenFigures figures;
  const double elapsed = MillisecondsOf([&] { figures = ReadScreen(); });
  std::printf("[ figures  ] a set-up of 3 bytes every 0.2 s: %.0f ms\n", elapsed);
  EXPECT_FALSE(figures.gotContext);
  EXPECT_LT(elapsed, kBoundMilliseconds);
}

TEST(HostDisplay, AStoppedServerGivesNoContextInTime) {
  ScopedXvfb server;
  ASSERT_FALSE(server.Display().empty());
  const ScopedEnvironment display("DISPLAY", server.Display());
  server.Signal(SIGSTOP);
  ScreenFigures figures;
  const double elapsed = MillisecondsOf([&] { figures = ReadScreen(); });
  server.Signal(SIGCONT);
  std::printf("[ figures  ] a stopped server: %.0f ms\n", elapsed);
  EXPECT_FALSE(figures.gotContext);
  EXPECT_LT(elapsed, kBoundMilliseconds);
  EXPECT_TRUE(ReadScreen().gotContext) << "the server goes on once it runs again";
}

TEST(HostDisplay, AnAuthorityThatIsNoFileIsNotRead) {
  ScopedXvfb server;  // a server without access control
  ASSERT_FALSE(server.Display().empty());
  const ScopedEnvironment display("DISPLAY", server.Display());
  const velmar::testing::TemporaryTree folder;
  ASSERT_FALSE(folder.Root().empty());
  const std::string fifo = folder.Root() + "/authority";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  for (const std::string& authority : {std::string("/dev/zero"), fifo, folder.Root()}) {
    const ScopedEnvironment named("XAUTHORITY", authority);
    ScreenFigures figures;
    const double elapsed = MillisecondsOf([&] { figures = ReadScreen(); });
    std::printf("[ figures  ] XAUTHORITY=%s: %.0f ms\n", authority.c_str(), elapsed);
    EXPECT_TRUE(figures.gotContext) << authority;
    EXPECT_EQ(figures.width, 1024) << authority;
    EXPECT_LT(elapsed, kBoundMilliseconds) << authority;
  }
}

TEST(HostDisplay, TheCookieInTheAuthorityFileOpensAServerThatAsksForIt) {
  const velmar::testing::TemporaryTree folder;
  ASSERT_FALSE(folder.Root().empty());
  const std::string serverAuthority = folder.Root() + "/server";
  const std::string clientAuthority = folder.Root() + "/client";
  const std::string cookie = RandomCookie();
  ASSERT_EQ(cookie.size(), 32U) << "no random cookie";
  ASSERT_TRUE(WriteCookie(serverAuthority, ":0", cookie)) << "xauth is not installed (scripts/setup installs it)";
  ScopedXvfb server({"-auth", serverAuthority});
  ASSERT_FALSE(server.Display().empty());
  // The client's entry is this machine's, for the display the server took.
  ASSERT_TRUE(WriteCookie(clientAuthority, server.Display(), cookie));
  const ScopedEnvironment display("DISPLAY", server.Display());
  const ScopedEnvironment named("XAUTHORITY", clientAuthority);
  const ScreenFigures figures = ReadScreen();
  EXPECT_TRUE(figures.gotContext);
  EXPECT_EQ(figures.width, 1024);
  EXPECT_EQ(figures.depth, 24);
}

// A server on the abstract socket name of display `display`, or on its
// socket file, in a child process of user `uid`: it answers every
// connection with `answer` and holds it, and notes whether any client sent
// it a byte (a set-up request, with the cookie). Killed when the object goes.
enum class XSocket { kAbstractName, kFile };

class LocalXServer {
 public:
  LocalXServer(int display, uid_t uid, const std::string& answer, XSocket where = XSocket::kAbstractName) {
    const std::string name = "/tmp/.X11-unix/X" + std::to_string(display);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::size_t start = where == XSocket::kAbstractName ? 1 : 0;
    std::memcpy(address.sun_path + start, name.data(), name.size());
    const auto length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + start + name.size() + (1 - start));
    int ready[2];
    if (::pipe2(ready, O_CLOEXEC) != 0 || ::pipe2(heard_, O_CLOEXEC | O_NONBLOCK) != 0) return;
    pid_ = ::fork();
    if (pid_ == 0) {
      // Only calls that are safe after a fork in a process with threads.
      if (uid != ::geteuid() && (::setgid(uid) != 0 || ::setuid(uid) != 0)) ::_exit(1);
      const int listener = ::socket(AF_UNIX, SOCK_STREAM, 0);
      if (listener < 0 || ::bind(listener, reinterpret_cast<const sockaddr*>(&address), length) != 0 ||
          ::listen(listener, 8) != 0)
        ::_exit(1);
      (void)!::write(ready[1], "r", 1);
      for (;;) {
        const int client = ::accept(listener, nullptr, nullptr);
        if (client < 0) continue;
        char request[12];
        if (::read(client, request, sizeof request) > 0) (void)!::write(heard_[1], "h", 1);
        (void)!::write(client, answer.data(), answer.size());
      }
    }
    ::close(ready[1]);
    char c = 0;
    pollfd poll{ready[0], POLLIN, 0};
    ok_ = pid_ > 0 && ::poll(&poll, 1, 5000) == 1 && ::read(ready[0], &c, 1) == 1;
    ::close(ready[0]);
  }
  ~LocalXServer() {
    for (const int fd : heard_)
      if (fd >= 0) ::close(fd);
    if (pid_ <= 0) return;
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
  }
  LocalXServer(const LocalXServer&) = delete;
  LocalXServer& operator=(const LocalXServer&) = delete;
  bool ok() const { return ok_; }
  // Whether a client has sent this server anything; the server notes it
  // before it answers, so after a query that got its answer it is known.
  bool Heard() const {
    char c = 0;
    return ::read(heard_[0], &c, 1) == 1;
  }

 private:
  pid_t pid_ = -1;
  bool ok_ = false;
  int heard_[2] = {-1, -1};
};

TEST(HostDisplay, AnAbstractSocketNameIsTheServerOnlyWhenRootOrThisUserHoldsIt) {
  const std::string display = UnusedDisplay();
  const int number = std::stoi(display.substr(1));
  const ScopedEnvironment named("DISPLAY", display);
  {
    const LocalXServer own(number, ::geteuid(), OneScreenSetup(1));
    ASSERT_TRUE(own.ok());
    const ScreenFigures figures = ReadScreen();
    EXPECT_TRUE(figures.gotContext);
    EXPECT_EQ(figures.width, 640);
  }
  if (::geteuid() != 0) GTEST_SKIP() << "serving as another user needs root";
  // Any local user may take an abstract name before a server does: such a
  // taker gets no cookie and gives no screen.
  const LocalXServer other(number, kNobody, OneScreenSetup(1));
  ASSERT_TRUE(other.ok());
  EXPECT_FALSE(ReadScreen().gotContext);
  EXPECT_FALSE(other.Heard()) << "another user's server got the set-up request";
}

// Runs `body` in a child process with a mount namespace of its own, where
// /tmp/.X11-unix is an empty sticky folder of its own (a tmpfs), so that
// servers of other users may put their socket files there. The child's
// status is `body`'s result; 77 where no such namespace can be made.
int WithPrivateSocketFolder(const std::function<int()>& body) {
  const pid_t child = ::fork();
  if (child == 0) {
    if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
      ::_exit(77);
    ::mkdir("/tmp/.X11-unix", 01777);
    if (::mount("tmpfs", "/tmp/.X11-unix", "tmpfs", 0, "mode=1777") != 0) ::_exit(77);
    ::_exit(body());
  }
  int status = 0;
  if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

TEST(HostDisplay, ASocketFileIsTheServerOnlyWhenRootOrThisUserHoldsIt) {
  if (::geteuid() != 0) GTEST_SKIP() << "serving as another user and a mount namespace need root";
  const std::string display = UnusedDisplay();
  const int number = std::stoi(display.substr(1));
  const ScopedEnvironment named("DISPLAY", display);
  const std::string file = "/tmp/.X11-unix/X" + std::to_string(number);
  // Each case's body gives 0 when it holds, else the number of its failed check.
  struct Case {
    const char* what;
    std::function<int()> body;
  } const cases[] = {
      {"this user's server on the file gives its screen",
       [&] {
         const LocalXServer own(number, ::geteuid(), OneScreenSetup(1), XSocket::kFile);
         if (!own.ok()) return 10;
         return ReadScreen().gotContext && own.Heard() ? 0 : 1;
       }},
      {"another user's server on the file, with none on the abstract name, gets nothing",
       [&] {
         const LocalXServer other(number, kNobody, OneScreenSetup(1), XSocket::kFile);
         if (!other.ok()) return 10;
         if (ReadScreen().gotContext) return 1;
         return other.Heard() ? 2 : 0;
       }},
      {"another user's server listening on a file made root's gets nothing",
       [&] {
         const LocalXServer other(number, kNobody, OneScreenSetup(1), XSocket::kFile);
         if (!other.ok() || ::chown(file.c_str(), 0, 0) != 0) return 10;
         if (ReadScreen().gotContext) return 1;
         return other.Heard() ? 2 : 0;
       }},
      {"the real server on the abstract name is asked, not another user's file put where its own was removed",
       [&] {
         const LocalXServer own(number, ::geteuid(), OneScreenSetup(1));
         const LocalXServer other(number, kNobody, OneScreenSetup(1), XSocket::kFile);
         if (!own.ok() || !other.ok()) return 10;
         if (!ReadScreen().gotContext || !own.Heard()) return 1;
         return other.Heard() ? 2 : 0;
       }},
  };
  for (const Case& c : cases) {
    const int result = WithPrivateSocketFolder(c.body);
    if (result == 77) GTEST_SKIP() << "no mount namespace of its own (unshare -m)";
    EXPECT_NE(result, 10) << c.what << ": a server did not start";
    EXPECT_EQ(result, 0) << c.what << (result == 2 ? ": that server got the set-up request" : "");
  }
}

}  // namespace
