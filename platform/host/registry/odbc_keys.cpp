// The ODBC driver manager (facts/odbc_facts.h) under the key the platform's
// ODBC keeps its files in: "ODBC32.DLL" names the library as a platform
// path, drive C: being the root file system.
#include "platform/host/facts/odbc_facts.h"
#include "platform/host/registry/registry_areas.h"

namespace platform::host {
namespace {

std::string PlatformPath(std::string_view path) {
  std::string platformPath = "C:";
  for (const char c : path) platformPath += c == '/' ? '\\' : c;
  return platformPath;
}

}  // namespace

void AddOdbcKeys(engine::RegistryTree& tree, const SourceRoot& root, ValueOrigins& origins) {
  const Fact<std::string> library = FindOdbcDriverManager(root);
  if (!library.value) {
    ValueMissing(origins, reg::kOdbcFileListKey, reg::kOdbc32Dll, library.origin);
    return;
  }
  tree.AddKey(reg::kOdbcFileListKey).SetText(reg::kOdbc32Dll, PlatformPath(*library.value));
  ValueFrom(origins, reg::kOdbcFileListKey, reg::kOdbc32Dll, library.origin);
}

}  // namespace platform::host
