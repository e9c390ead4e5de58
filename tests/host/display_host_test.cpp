// The screen on this machine: a virtual X server of a known mode, no server
// at all, and DISPLAY names that lead nowhere.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/display.h"

extern char** environ;

namespace {

using namespace platform;

// Sets an environment variable, or removes it, for the object's lifetime.
class ScopedVariable {
 public:
  ScopedVariable(const char* name, std::optional<std::string> value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    if (value) {
      ::setenv(name, value->c_str(), 1);
    } else {
      ::unsetenv(name);
    }
  }
  ~ScopedVariable() {
    if (old_) {
      ::setenv(name_, old_->c_str(), 1);
    } else {
      ::unsetenv(name_);
    }
  }
  ScopedVariable(const ScopedVariable&) = delete;
  ScopedVariable& operator=(const ScopedVariable&) = delete;

 private:
  const char* name_;
  std::optional<std::string> old_;
};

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

  ~ScopedXvfb() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGTERM);
    for (int n = 0; n < 50; ++n) {
      if (::waitpid(pid_, nullptr, WNOHANG) == pid_) return;
      std::this_thread::sleep_for(std::chrono::milliseconds(40));
    }
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
  }
  ScopedXvfb(const ScopedXvfb&) = delete;
  ScopedXvfb& operator=(const ScopedXvfb&) = delete;

  // ":N", or empty when the server did not start.
  const std::string& Display() const { return display_; }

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
  const ScopedVariable display("DISPLAY", server.Display());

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
    const ScopedVariable display("DISPLAY", server.Display());
    dc = GetDC(nullptr);
    ASSERT_NE(dc, nullptr);
  }
  EXPECT_EQ(GetDeviceCaps(dc, VERTRES), 768);
  EXPECT_EQ(ReleaseDC(nullptr, dc), 1);
}

TEST(HostDisplay, AWindowsContextIsNotOneOfItsOwn) {
  ScopedXvfb server;
  ASSERT_FALSE(server.Display().empty());
  const ScopedVariable display("DISPLAY", server.Display());
  EXPECT_EQ(GetDC(reinterpret_cast<HWND>(0x1234)), nullptr);
  EXPECT_EQ(ReleaseDC(nullptr, reinterpret_cast<HDC>(0x1234)), 0);
  EXPECT_EQ(GetDeviceCaps(nullptr, HORZRES), 0);
}

// DISPLAY values under which there is no screen: unset, naming a display no
// server holds, and texts that name no display at all.
class HostDisplayWithoutScreen : public ::testing::TestWithParam<std::optional<std::string>> {};

TEST_P(HostDisplayWithoutScreen, GivesNoContextAllFiguresZeroAndPrintsNothing) {
  const ScopedVariable display("DISPLAY", GetParam());
  StderrCapture stderrText;
  const ScreenFigures figures = ReadScreen();
  EXPECT_EQ(stderrText.Text(), "");
  EXPECT_FALSE(figures.gotContext);
  EXPECT_EQ(figures.width, 0);
  EXPECT_EQ(figures.height, 0);
  EXPECT_EQ(figures.depth, 0);
}

INSTANTIATE_TEST_SUITE_P(Displays, HostDisplayWithoutScreen,
                         ::testing::Values(std::nullopt, std::string(), UnusedDisplay(), UnusedDisplay() + ".3",
                                           std::string("garbage"), std::string(":::::"), std::string("unix:abc"),
                                           std::string("%s%s%n:0"), std::string("/tmp/no-such-socket:0"),
                                           std::string(5000, 'x') + ":0", std::string(":-1"),
                                           std::string(":99999999999999999999")));

TEST(HostDisplay, AServerThatRefusesTheConnectionGivesNoContext) {
  // A server that admits only clients holding its cookie; this one holds
  // none. The server reads its cookie file after it has started.
  struct RemovedAtEnd {
    std::string path;
    ~RemovedAtEnd() { std::filesystem::remove(path); }
  } const authority{std::filesystem::temp_directory_path() / ("velmar-xauth-" + std::to_string(::getpid()))};
  const std::string command = "xauth -q -f " + authority.path + " add :0 . 0123456789abcdef0123456789abcdef 2>/dev/null";
  ASSERT_EQ(std::system(command.c_str()), 0) << "xauth is not installed (scripts/setup installs it)";
  ScopedXvfb server({"-auth", authority.path});
  ASSERT_FALSE(server.Display().empty());
  const ScopedVariable display("DISPLAY", server.Display());
  const ScopedVariable noCookie("XAUTHORITY", "/nonexistent/velmar-xauthority");

  // The X protocol library writes the server's reason for refusing on
  // stderr, and nothing turns that off; the figures are simply not there.
  StderrCapture stderrText;
  const ScreenFigures figures = ReadScreen();
  EXPECT_NE(stderrText.Text().find("Authorization required"), std::string::npos);
  EXPECT_FALSE(figures.gotContext);
  EXPECT_EQ(figures.width, 0);
  EXPECT_EQ(figures.height, 0);
  EXPECT_EQ(figures.depth, 0);
}

}  // namespace
