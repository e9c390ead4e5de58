// Helpers for host tests that run under a locale of their choosing: an
// environment variable set for one scope, and a locale compiled for the test
// into a folder of its own, so that no installed locale is needed.
#pragma once

#include <fcntl.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <optional>
#include <string>

#include "tests/unit/temporary_tree.h"

extern char** environ;

namespace host_test {

// Sets (or, with nullptr or nothing, removes) one environment variable and
// puts the previous value back at the end of the scope.
class ScopedEnvironment {
 public:
  ScopedEnvironment(const char* name, const char* value) : name_(name) {
    if (const char* old = getenv(name)) previous_ = old;
    if (value != nullptr) {
      setenv(name, value, 1);
    } else {
      unsetenv(name);
    }
  }
  ScopedEnvironment(const char* name, const std::optional<std::string>& value)
      : ScopedEnvironment(name, value ? value->c_str() : nullptr) {}
  ~ScopedEnvironment() {
    if (previous_) {
      setenv(name_.c_str(), previous_->c_str(), 1);
    } else {
      unsetenv(name_.c_str());
    }
  }
  ScopedEnvironment(const ScopedEnvironment&) = delete;
  ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

 private:
  std::string name_;
  std::optional<std::string> previous_;
};

// Compiles the UTF-8 locale `source`, a name from the C library's locale
// sources (such as "de_DE") or a source file, with localedef into the folder
// `output`, quietly. Whether localedef ran to its end; it may have warned.
inline bool RunLocaledef(const std::string& source, const std::string& output) {
  const char* argv[] = {"localedef", "-i", source.c_str(), "-f", "UTF-8", output.c_str(), nullptr};
  posix_spawn_file_actions_t quiet;
  posix_spawn_file_actions_init(&quiet);
  posix_spawn_file_actions_addopen(&quiet, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&quiet, 2, "/dev/null", O_WRONLY, 0);
  pid_t child = 0;
  const int spawned = posix_spawnp(&child, "localedef", &quiet, nullptr, const_cast<char**>(argv), environ);
  posix_spawn_file_actions_destroy(&quiet);
  int status = 0;
  return spawned == 0 && waitpid(child, &status, 0) == child;
}

// The UTF-8 locale `language` (such as "de_DE") compiled with localedef from
// the C library's locale sources into a temporary folder, removed again at
// the end of the scope. Point LOCPATH at folder() to use it.
class CompiledLocale {
 public:
  explicit CompiledLocale(const std::string& language) : name_(language + ".UTF-8") {
    if (!folder_.ok()) return;
    const std::string output = folder_.Root() + "/" + name_;
    // localedef may warn and still write a usable locale; what counts is the result.
    ok_ = RunLocaledef(language, output) && std::filesystem::exists(output + "/LC_TIME") &&
          std::filesystem::exists(output + "/LC_NUMERIC");
  }

  bool ok() const { return ok_; }
  const std::string& folder() const { return folder_.Root(); }
  // The name to put in LC_ALL, LC_TIME, LANG and so on.
  const std::string& name() const { return name_; }

 private:
  std::string name_;
  velmar::testing::TemporaryTree folder_;
  bool ok_ = false;
};

}  // namespace host_test
