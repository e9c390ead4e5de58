#include "platform/host/facts/odbc_facts.h"

#include <string_view>

namespace platform::host {
namespace {

#if defined(__x86_64__)
#define VELMAR_MULTIARCH "x86_64-linux-gnu"
#elif defined(__i386__)
#define VELMAR_MULTIARCH "i386-linux-gnu"
#elif defined(__aarch64__)
#define VELMAR_MULTIARCH "aarch64-linux-gnu"
#endif

// The folders the dynamic linker searches by default, most specific first.
constexpr std::string_view kLibraryFolders[] = {
#ifdef VELMAR_MULTIARCH
    "/usr/lib/" VELMAR_MULTIARCH,
    "/lib/" VELMAR_MULTIARCH,
#endif
    "/usr/lib64",
    "/usr/lib",
    "/lib64",
    "/lib",
    "/usr/local/lib"};

constexpr std::string_view kDriverManager = "libodbc.so.2";

}  // namespace

Fact<std::string> FindOdbcDriverManager(const SourceRoot& root) {
  for (std::string_view folder : kLibraryFolders) {
    std::string path = std::string(folder) + "/" + std::string(kDriverManager);
    // A regular file, or a link to one: something the linker can load.
    if (root.ReadFile(path, 1)) return Fact<std::string>::Found(path, path);
  }
  return Fact<std::string>::Missing(std::string(kDriverManager) +
                                    " (the unixODBC driver manager) is in none of the library folders");
}

}  // namespace platform::host
