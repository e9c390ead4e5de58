/*
 * Serves file images from memory. The names are scanned one by one because the map's own lookup
 * would respect case; a name not found is still logged.
 */
#include "platform/fake/fake_version.h"

#include "platform/registry_engine/ansi_case.h"

namespace platform::fake {

std::unique_ptr<engine::ByteSource> FakeVersionResources::OpenImage(const char* fileName) {
  openedFiles.emplace_back(fileName);
  for (const auto& [name, bytes] : files) {
    if (engine::AnsiSameText(name, fileName)) return std::make_unique<engine::MemoryBytes>(bytes);
  }
  return nullptr;
}

}  // namespace platform::fake
