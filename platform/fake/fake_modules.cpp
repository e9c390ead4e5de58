#include "platform/fake/fake_modules.h"

#include <cstdint>

#include "platform/module_engine/module_name.h"

namespace platform::fake {
namespace {

// Handles are positions in the list, spaced like module base addresses.
constexpr std::uintptr_t kHandleStep = 0x10000;

}  // namespace

FakeModuleLoader::Module& FakeModuleLoader::Load(std::string fileName) {
  loaded.push_back(Module{std::move(fileName), {}});
  return loaded.back();
}

HMODULE FakeModuleLoader::GetModuleHandleA(const char* moduleName) {
  ++getModuleHandleCalls;
  if (moduleName == nullptr) return nullptr;
  for (std::size_t i = 0; i < loaded.size(); ++i) {
    if (engine::ModuleNameMatches(moduleName, loaded[i].fileName))
      return reinterpret_cast<HMODULE>((i + 1) * kHandleStep);
  }
  return nullptr;
}

FARPROC FakeModuleLoader::GetProcAddress(HMODULE module, const char* procName) {
  ++getProcAddressCalls;
  const auto value = reinterpret_cast<std::uintptr_t>(module);
  const std::size_t index = value / kHandleStep;
  // Names only: a value below 0x10000 would be an export's ordinal.
  if (value % kHandleStep != 0 || index == 0 || index > loaded.size() ||
      reinterpret_cast<std::uintptr_t>(procName) < 0x10000)
    return nullptr;
  const auto& exports = loaded[index - 1].exports;
  const auto found = exports.find(procName);
  return found == exports.end() ? nullptr : found->second;
}

}  // namespace platform::fake
