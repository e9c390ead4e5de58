// The checks of the files the user's environment names for Qt's libraries,
// made before Qt starts: folders of the test's own with regular files, FIFOs
// and directories where the libraries would look.
#include "app/environment_check.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tests/host/locale_environment.h"
#include "tests/unit/temporary_tree.h"

namespace {

using host_test::ScopedEnvironment;
using velmar::testing::TemporaryTree;

// The variables the checks read, each set or removed for one case.
struct Assignment {
  const char* name;
  std::optional<std::string> value;  // with "@" for the test's folder
};

// Expands each "@" to the test's folder and keeps an unset value unset, so "remove this variable"
// passes through unchanged. With the root "/tmp/t", "@/a:@/b" becomes "/tmp/t/a:/tmp/t/b".
std::optional<std::string> Resolved(const std::optional<std::string>& value, const std::string& root) {
  if (!value) return std::nullopt;
  std::string text = *value;
  // The search goes on behind the inserted root, so an "@" inside the root itself is not expanded
  // again, which would never end.
  for (std::size_t at = text.find('@'); at != std::string::npos; at = text.find('@', at + root.size()))
    text.replace(at, 1, root);
  return text;
}

// A folder holding regular files at `regular` and FIFOs at `fifos`.
void Fill(const TemporaryTree& tree, const std::vector<std::string>& regular, const std::vector<std::string>& fifos) {
  for (const std::string& path : regular) tree.Write(path, "x");
  for (const std::string& path : fifos) {
    const std::string file = tree.Root() + path;
    // mkfifo makes no missing parents, so the folder comes first. "/b/xx_XX/LC_PAPER" needs
    // "/b/xx_XX", while "/auth" leaves an empty path, the root itself.
    tree.Folder(path.substr(0, path.rfind('/')));
    // ASSERT_EQ leaves the function it stands in, which works only where nothing is returned; that
    // is why Fill is void.
    ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0) << file;
  }
}

// Keeps an unset variable (nullopt) apart from one set to an empty string, and copies the text, so
// the result does not hang on later changes to the environment.
std::optional<std::string> Value(const char* name) {
  const char* value = std::getenv(name);
  return value == nullptr ? std::nullopt : std::optional<std::string>(value);
}

struct AuthorityCase {
  const char* what;
  std::vector<std::string> regular;
  std::vector<std::string> fifos;
  // Only the variables listed here are assigned for the case; others, such as HOME where a case
  // leaves it out, stay as the test process has them.
  std::vector<Assignment> environment;
  // The whole message expected, or nullopt where the start may go on.
  std::optional<std::string> failure;
};

TEST(EnvironmentCheckTest, AnAuthorityFileThatIsNoRegularFileStopsTheStart) {
  const std::string named = "the X authority file that XAUTHORITY names is not a regular file";
  const std::string home = "the X authority file .Xauthority in the home folder is not a regular file";
  // A missing file passes, since only something that exists and is not a regular file counts.
  // "/auth/inner" is written to make "/auth" a folder. Without DISPLAY even a FIFO passes, and
  // with XAUTHORITY set the FIFO in the home folder does not matter.
  const AuthorityCase cases[] = {
      {"a regular file", {"/auth"}, {}, {{"DISPLAY", ":5"}, {"XAUTHORITY", "@/auth"}}, std::nullopt},
      {"a missing file", {}, {}, {{"DISPLAY", ":5"}, {"XAUTHORITY", "@/auth"}}, std::nullopt},
      {"a FIFO", {}, {"/auth"}, {{"DISPLAY", ":5"}, {"XAUTHORITY", "@/auth"}}, named},
      {"a device", {}, {}, {{"DISPLAY", ":5"}, {"XAUTHORITY", "/dev/zero"}}, named},
      {"a folder", {"/auth/inner"}, {}, {{"DISPLAY", ":5"}, {"XAUTHORITY", "@/auth"}}, named},
      {"a FIFO without a display", {}, {"/auth"}, {{"DISPLAY", std::nullopt}, {"XAUTHORITY", "@/auth"}},
       std::nullopt},
      {"a FIFO in the home folder", {}, {"/.Xauthority"},
       {{"DISPLAY", ":5"}, {"XAUTHORITY", std::nullopt}, {"HOME", "@"}}, home},
      {"a regular file in the home folder", {"/.Xauthority"}, {},
       {{"DISPLAY", ":5"}, {"XAUTHORITY", std::nullopt}, {"HOME", "@"}}, std::nullopt},
      {"XAUTHORITY before the home folder", {"/auth"}, {"/.Xauthority"},
       {{"DISPLAY", ":5"}, {"XAUTHORITY", "@/auth"}, {"HOME", "@"}}, std::nullopt},
  };
  for (const AuthorityCase& c : cases) {
    SCOPED_TRACE(c.what);
    const TemporaryTree tree;
    Fill(tree, c.regular, c.fifos);
    // The guards last past the check below and go before the tree does, because the tree is
    // declared earlier. The pointers keep each guard in its place while the vector grows.
    std::vector<std::unique_ptr<ScopedEnvironment>> set;
    for (const Assignment& a : c.environment)
      set.push_back(std::make_unique<ScopedEnvironment>(a.name, Resolved(a.value, tree.Root())));
    EXPECT_EQ(UnusableAuthority(), c.failure);
  }
}

struct LibraryFilesCase {
  const char* what;
  std::vector<std::string> regular;
  std::vector<std::string> fifos;
  std::vector<Assignment> environment;
  // LOCPATH, TZ and TZDIR afterwards ("@" for the folder).
  std::optional<std::string> locpath;
  // Expected values after the call, not before it: nullopt means the variable must be gone.
  std::optional<std::string> tz;
  std::optional<std::string> tzdir;
};

// A locale as localedef writes it: a file for each category, LC_MESSAGES a
// folder with its SYS_ file.
std::vector<std::string> CompiledLocaleFiles(const std::string& folder) {
  // The folder starts with a slash because the paths are appended to the tree's root:
  // "/xx_XX.UTF-8" gives "/xx_XX.UTF-8/LC_CTYPE" and, one level deeper,
  // "/xx_XX.UTF-8/LC_MESSAGES/SYS_LC_MESSAGES".
  std::vector<std::string> files;
  for (const char* category : {"LC_CTYPE", "LC_NUMERIC", "LC_TIME", "LC_COLLATE", "LC_MONETARY", "LC_PAPER",
                               "LC_NAME", "LC_ADDRESS", "LC_TELEPHONE", "LC_MEASUREMENT", "LC_IDENTIFICATION",
                               "LC_MESSAGES/SYS_LC_MESSAGES"})
    files.push_back(folder + "/" + category);
  return files;
}

TEST(EnvironmentCheckTest, LocaleAndZoneFilesThatAreNoRegularFilesAreLeftOut) {
  const std::vector<std::string> compiled = CompiledLocaleFiles("/xx_XX.UTF-8");
  // One bad file in a locale in use removes LOCPATH as a whole, even when it is in the second of
  // two folders. LC_ALL outranks a category's own variable, which outranks LANG, so the
  // LC_MONETARY case has to remove LC_ALL. A bad TZ becomes the rule "UTC0" instead of being
  // removed. That name can itself be looked up as a file below TZDIR, so in the last case, where a
  // FIFO bears it, TZDIR has to go as well.
  const LibraryFilesCase cases[] = {
      {"a compiled locale", compiled, {}, {{"LOCPATH", "@"}, {"LC_ALL", "xx_XX.UTF-8"}}, "@", {}, {}},
      {"a FIFO as the character set", {}, {"/xx_XX.UTF-8/LC_CTYPE"},
       {{"LOCPATH", "@"}, {"LC_ALL", "xx_XX.UTF-8"}}, std::nullopt, {}, {}},
      {"a FIFO as the messages' SYS_ file", {}, {"/xx_XX.UTF-8/LC_MESSAGES/SYS_LC_MESSAGES"},
       {{"LOCPATH", "@"}, {"LC_ALL", "xx_XX.UTF-8"}}, std::nullopt, {}, {}},
      {"a FIFO under the normalised codeset", {}, {"/xx_XX.utf8/LC_TIME"},
       {{"LOCPATH", "@"}, {"LC_ALL", "xx_XX.UTF-8"}}, std::nullopt, {}, {}},
      {"a FIFO in the second folder", {}, {"/b/xx_XX/LC_PAPER"},
       {{"LOCPATH", "@/a:@/b"}, {"LC_ALL", std::nullopt}, {"LC_PAPER", std::nullopt}, {"LANG", "xx_XX"}},
       std::nullopt, {}, {}},
      {"a FIFO for a category's own variable", {}, {"/yy_YY/LC_MONETARY"},
       {{"LOCPATH", "@"}, {"LC_ALL", std::nullopt}, {"LANG", "C"}, {"LC_MONETARY", "yy_YY"}}, std::nullopt, {},
       {}},
      {"a FIFO in a locale not in use", {}, {"/yy_YY/LC_CTYPE"}, {{"LOCPATH", "@"}, {"LC_ALL", "xx_XX"}}, "@",
       {}, {}},
      {"a FIFO under the C locale", {}, {"/C/LC_CTYPE"}, {{"LOCPATH", "@"}, {"LC_ALL", "C"}}, "@", {}, {}},
      {"a regular zone file", {"/zone"}, {}, {{"TZ", ":@/zone"}}, {}, ":@/zone", {}},
      {"a rule", {}, {}, {{"TZ", "CET-1CEST"}}, {}, "CET-1CEST", {}},
      {"a FIFO as TZ's file", {}, {"/zone"}, {{"TZ", ":@/zone"}}, {}, "UTC0", {}},
      {"a FIFO as TZ's absolute path", {}, {"/zone"}, {{"TZ", "@/zone"}}, {}, "UTC0", {}},
      {"a device as TZ's file", {}, {}, {{"TZ", ":/dev/zero"}}, {}, "UTC0", {}},
      {"a FIFO in TZDIR", {}, {"/Europe/Berlin"}, {{"TZ", "Europe/Berlin"}, {"TZDIR", "@"}}, {}, "UTC0", "@"},
      {"a FIFO as TZDIR's UTC0 too", {}, {"/Europe/Berlin", "/UTC0"}, {{"TZ", "Europe/Berlin"}, {"TZDIR", "@"}}, {},
       "UTC0", std::nullopt},
  };
  for (const LibraryFilesCase& c : cases) {
    SCOPED_TRACE(c.what);
    const TemporaryTree tree;
    Fill(tree, c.regular, c.fifos);
    // Every case starts without the three and with a locale that is not "C".
    ScopedEnvironment locpath("LOCPATH", nullptr), tz("TZ", nullptr), tzdir("TZDIR", nullptr),
        all("LC_ALL", "xx_XX.UTF-8");
    // Declared after the four defaults, so a case's own values override them and are undone first.
    // The zone cases name no locale and so run with LC_ALL as "xx_XX.UTF-8".
    std::vector<std::unique_ptr<ScopedEnvironment>> set;
    for (const Assignment& a : c.environment)
      set.push_back(std::make_unique<ScopedEnvironment>(a.name, Resolved(a.value, tree.Root())));
    // Changes the process's environment in place and returns nothing used here, so the outcome is
    // read back through Value while the guards still stand.
    UseOnlyRegularLibraryFiles();
    // An expected "@" says that LOCPATH was left as it was; an expected nullopt stays nullopt
    // through Resolved and matches only a removed variable.
    EXPECT_EQ(Value("LOCPATH"), Resolved(c.locpath, tree.Root()));
    EXPECT_EQ(Value("TZ"), Resolved(c.tz, tree.Root()));
    EXPECT_EQ(Value("TZDIR"), Resolved(c.tzdir, tree.Root()));
  }
}

}  // namespace
