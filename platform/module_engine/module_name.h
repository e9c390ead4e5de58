// How a module name asked for is compared with a loaded module's file name.
#pragma once

#include <string>
#include <string_view>

namespace platform::engine {

// The file name a module name stands for: ".dll" is appended to a name
// whose last part has no extension, and a trailing "." (no extension) is
// dropped.
std::string ModuleFileNameOf(std::string_view moduleName);

// True when the module name asked for is a directory-free name.
bool IsBareModuleName(std::string_view moduleName);

// True when a loaded module's file name (or, for a name with a directory,
// its full path) is what `moduleName` stands for, without regard to case.
bool ModuleNameMatches(std::string_view moduleName, std::string_view loadedPath);

}  // namespace platform::engine
