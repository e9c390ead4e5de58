// A scriptable stand-in for lookup of modules the process has already
// loaded: a test loads a module "from elsewhere in the process" with Load,
// and the calls made are counted.
#pragma once

#include <deque>
#include <map>
#include <string>

#include "platform/modules.h"

namespace platform::fake {

class FakeModuleLoader final : public ModuleLoader {
 public:
  struct Module {
    std::string fileName;
    std::map<std::string, FARPROC> exports;  // by exact name, as the platform looks them up
  };

  // The modules loaded, in the order they were loaded. A module's handle
  // stays the same while the fake exists, and so does the module itself.
  std::deque<Module> loaded;

  int getModuleHandleCalls = 0;
  int getProcAddressCalls = 0;

  // Loads a module as another part of the process would, and returns it so
  // that exports can be added.
  Module& Load(std::string fileName);

  HMODULE GetModuleHandleA(const char* moduleName) override;
  FARPROC GetProcAddress(HMODULE module, const char* procName) override;
};

}  // namespace platform::fake
