// Lookup of modules the process has already loaded. Nothing here loads a
// module: a module no other part of the process has loaded is not found.
#pragma once

#include "platform/machine.h"
#include "platform/win32_types.h"

namespace platform {

class ModuleLoader {
 public:
  virtual ~ModuleLoader() = default;

  // The handle of a loaded module named `moduleName`, or null. The name is
  // compared with each module's file name without regard to case; a name
  // without an extension gets ".dll", as on the platform (a trailing "."
  // stands for no extension). A name with a directory part must match the
  // module's full path.
  virtual HMODULE GetModuleHandleA(const char* moduleName) = 0;
  // The address of the function `procName` exports, or null.
  virtual FARPROC GetProcAddress(HMODULE module, const char* procName) = 0;
};

inline ModuleLoader& Modules() { return *CurrentMachine().modules; }

inline HMODULE GetModuleHandleA(const char* moduleName) { return Modules().GetModuleHandleA(moduleName); }
inline FARPROC GetProcAddress(HMODULE module, const char* procName) {
  return Modules().GetProcAddress(module, procName);
}

}  // namespace platform
