// The ODBC driver manager: unixODBC counts as installed where its library,
// libodbc.so.2, is in one of the system's library folders, since that is
// what a program links to use ODBC; a configuration file (/etc/odbcinst.ini)
// without the library is no driver manager. "ODBC32.DLL" names the library
// as a platform path: drive C: is the root file system.
#include "platform/host/registry/registry_areas.h"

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

std::string PlatformPath(std::string_view path) {
  std::string platformPath = "C:";
  for (const char c : path) platformPath += c == '/' ? '\\' : c;
  return platformPath;
}

}  // namespace

void AddOdbcKeys(engine::RegistryTree& tree, const SourceRoot& root, ValueOrigins& origins) {
  for (std::string_view folder : kLibraryFolders) {
    const std::string path = std::string(folder) + "/" + std::string(kDriverManager);
    // A regular file, or a link to one: something the linker can load.
    if (!root.ReadFile(path, 1)) continue;
    tree.AddKey(reg::kOdbcFileListKey).SetText(reg::kOdbc32Dll, PlatformPath(path));
    ValueFrom(origins, reg::kOdbcFileListKey, reg::kOdbc32Dll, path);
    return;
  }
  ValueMissing(origins, reg::kOdbcFileListKey, reg::kOdbc32Dll,
              std::string(kDriverManager) + " (the unixODBC driver manager) is in none of the library folders");
}

}  // namespace platform::host
