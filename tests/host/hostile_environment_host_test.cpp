// The report under the user's own environment pointing the system libraries
// at files that never end or never open: FIFOs and devices in place of a time
// zone, a locale's time settings, the CUPS client settings and the X
// authority. Each run must finish, with every property printed.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "tests/host/shell.h"
#include "tests/unit/temporary_tree.h"

namespace {

namespace fs = std::filesystem;

// A FIFO at `path`, its folders made.
bool Fifo(const fs::path& path) {
  fs::create_directories(path.parent_path());
  return ::mkfifo(path.c_str(), 0600) == 0;
}

TEST(HostileEnvironment, TheReportFinishesWhateverFilesTheEnvironmentNames) {
  struct Case {
    const char* what;
    const char* fifo;         // below the private folder, made before the run; empty for none
    const char* environment;  // assignments; %D stands for the private folder
  } const cases[] = {
      {"TZ naming a FIFO", "zone", "TZ=:%D/zone"},
      {"TZ naming a FIFO without the colon", "zone", "TZ=%D/zone"},
      {"TZ naming a device", "", "TZ=:/dev/zero"},
      {"a locale whose time settings are a FIFO", "locales/xx_XX.UTF-8/LC_TIME",
       "LOCPATH=%D/locales LC_ALL=xx_XX.UTF-8"},
      {"a locale whose numbers are a FIFO", "locales/xx_XX.utf8/LC_NUMERIC", "LOCPATH=%D/locales LANG=xx_XX.UTF-8"},
      {"the user's CUPS client settings a FIFO", "home/.cups/client.conf", "HOME=%D/home"},
      {"the user's CUPS options a FIFO", "home/.cups/lpoptions", "HOME=%D/home"},
      {"the CUPS settings folder's client settings a FIFO", "etc/client.conf", "CUPS_SERVERROOT=%D/etc"},
      {"CUPS_SERVER naming a FIFO", "cups.sock", "CUPS_SERVER=%D/cups.sock"},
      {"XAUTHORITY naming a FIFO", "authority", "XAUTHORITY=%D/authority"},
      {"XAUTHORITY naming a device", "", "XAUTHORITY=/dev/zero"},
  };
  for (const Case& c : cases) {
    const velmar::testing::TemporaryTree folder;
    ASSERT_FALSE(folder.Root().empty());
    if (*c.fifo != '\0') {
      ASSERT_TRUE(Fifo(fs::path(folder.Root()) / c.fifo)) << c.what;
    }
    std::string environment = c.environment;
    for (auto at = environment.find("%D"); at != std::string::npos; at = environment.find("%D"))
      environment.replace(at, 2, folder.Root());
    // A run that hangs is ended after 30 s: its report is then cut short.
    const auto start = std::chrono::steady_clock::now();
    const std::string report =
        velmar::testing::Shell("env " + environment + " timeout 30 " VELMAR_REPORT_TOOL " 2>/dev/null");
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("[ figures  ] %s: %.1f s\n", c.what, seconds);
    const auto lines = velmar::testing::ReportLines(report);
    EXPECT_EQ(lines.count("dbBDEVersion"), 1u) << c.what << ": the report did not finish";
    EXPECT_EQ(lines.count("cmpLastBoot"), 1u) << c.what;
  }
}

// The user database bound over /etc/passwd in a mount namespace of the
// run's own (which needs root): a name holding a control character is no
// name, and the component's user is the platform's ".Default", which the
// report of sources says.
TEST(HostileEnvironment, AUserNameWithAControlCharacterIsNoName) {
  // A chroot or a container may refuse a mount namespace even to root.
  if (::geteuid() != 0 || std::system("unshare -m true >/dev/null 2>&1") != 0)
    GTEST_SKIP() << "needs root and a mount namespace of its own (unshare -m)";
  const velmar::testing::TemporaryTree folder;
  ASSERT_FALSE(folder.Root().empty());
  folder.Write("/passwd", "ro\x1b]0;owned\x07ot:x:0:0:root:/root:/bin/sh\n");
  const std::string report = velmar::testing::Shell(
      "unshare -m sh -c 'mount --bind " + folder.Root() + "/passwd /etc/passwd && timeout 30 " VELMAR_REPORT_TOOL
      "' 2>/dev/null");
  const auto lines = velmar::testing::ReportLines(report);
  ASSERT_EQ(lines.count("osUser"), 1u) << "the report did not run in its own mount namespace";
  EXPECT_EQ(lines.at("osUser"), ".Default");
  // The report of sources tells why, and what the component then shows.
  const std::string sources = velmar::testing::Shell(
      "unshare -m sh -c 'mount --bind " + folder.Root() + "/passwd /etc/passwd && timeout 30 " VELMAR_REPORT_TOOL
      " --sources' 2>/dev/null");
  const std::size_t user = sources.find("\nosUser: .Default\n  missing: ");
  ASSERT_NE(user, std::string::npos) << sources;
  const std::string explanation = sources.substr(user, sources.find('\n', user + 30) - user);
  EXPECT_TRUE(explanation.ends_with("; the component then shows .Default")) << explanation;
}

}  // namespace
