// A scriptable stand-in for file version information: files held in
// memory by name, read by the same image reader as the host's files.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/version_engine/version_engine.h"

namespace platform::fake {

class FakeVersionResources final : public engine::VersionEngine {
 public:
  // The files of the machine and their bytes, by full name ("C:\BDE\IDAPI32.DLL").
  // Names compare without regard to case, as the platform's file names do.
  std::map<std::string, std::vector<BYTE>> files;

  // Every file name the version calls asked for, in order.
  std::vector<std::string> openedFiles;

 protected:
  std::unique_ptr<engine::ByteSource> OpenImage(const char* fileName) override;
};

}  // namespace platform::fake
