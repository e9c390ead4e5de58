// Modules already loaded in this process: its shared objects. A module is
// found by the file name of a loaded object and never loaded here.
#include <dlfcn.h>
#include <link.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/answer_places.h"
#include "platform/module_engine/module_name.h"
#include "platform/host/facts/rendered_answers.h"
#include "platform/host/files/host_path.h"
#include "platform/host/host_services.h"

namespace platform {
namespace {

namespace answers = platform::answers;

// The paths of the shared objects loaded now; the program itself has none.
std::vector<std::string> LoadedObjectPaths() {
  std::vector<std::string> paths;
  dl_iterate_phdr(
      [](dl_phdr_info* info, std::size_t, void* data) {
        if (info->dlpi_name != nullptr && info->dlpi_name[0] != '\0')
          static_cast<std::vector<std::string>*>(data)->emplace_back(info->dlpi_name);
        return 0;
      },
      &paths);
  return paths;
}

class HostModuleLoader final : public ModuleLoader, public host::AnsweringService {
 public:
  HMODULE GetModuleHandleA(const char* moduleName) override {
    if (moduleName == nullptr) return nullptr;
    const HMODULE module = LoadedModule(moduleName);
    Render(answers::AnswerPlace(answers::kGetModuleHandle, answers::kResult, moduleName),
           module != nullptr ? host::AnswerKind::kSource : host::AnswerKind::kMissing,
           std::string(moduleName) + (module != nullptr ? " is loaded in this process" : " is not loaded in this process"));
    return module;
  }

  FARPROC GetProcAddress(HMODULE module, const char* procName) override {
    // Names only: a value below 0x10000 would be an export's ordinal.
    if (module == nullptr || reinterpret_cast<std::uintptr_t>(procName) < 0x10000) return nullptr;
    return reinterpret_cast<FARPROC>(dlsym(module, procName));
  }

 private:
  static HMODULE LoadedModule(const char* moduleName) {
    std::string wanted = moduleName;
    if (!engine::IsBareModuleName(wanted)) {
      const auto path = host::HostPathOf(wanted);
      if (!path) return nullptr;
      wanted = *path;
    }
    for (const std::string& path : LoadedObjectPaths()) {
      if (!engine::ModuleNameMatches(wanted, path)) continue;
      // RTLD_NOLOAD only hands out the handle of an object already loaded.
      // The reference it adds is given back at once: like the platform's
      // handle, this one stays valid while whoever loaded the object keeps it.
      void* handle = dlopen(path.c_str(), RTLD_LAZY | RTLD_NOLOAD);
      if (handle != nullptr) {
        dlclose(handle);
        return handle;
      }
    }
    return nullptr;
  }
};

}  // namespace

ModuleLoader& HostModules() {
  static HostModuleLoader services;
  return services;
}

}  // namespace platform
