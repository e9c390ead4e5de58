/*
 * Decides whether a loaded module answers to a requested name: the request is completed first,
 * then compared with the path's last part or, if it names a directory, the whole path.
 */
#include "platform/module_engine/module_name.h"

#include "platform/registry_engine/ansi_case.h"

namespace platform::engine {
namespace {

std::string_view BaseName(std::string_view path) {
  const auto slash = path.find_last_of("/\\");
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

}  // namespace

std::string ModuleFileNameOf(std::string_view moduleName) {
  // Returns before the extension test, so "foo." becomes "foo" and gets no ".dll".
  if (!moduleName.empty() && moduleName.back() == '.') return std::string(moduleName.substr(0, moduleName.size() - 1));
  // Dots in directories do not count: "a.b/foo" becomes "a.b/foo.dll".
  if (BaseName(moduleName).find('.') == std::string_view::npos) return std::string(moduleName) + ".dll";
  return std::string(moduleName);
}

bool IsBareModuleName(std::string_view moduleName) {
  return moduleName.find_first_of("/\\") == std::string_view::npos;
}

bool ModuleNameMatches(std::string_view moduleName, std::string_view loadedPath) {
  const std::string wanted = ModuleFileNameOf(moduleName);
  return IsBareModuleName(wanted) ? AnsiSameText(wanted, BaseName(loadedPath)) : AnsiSameText(wanted, loadedPath);
}

}  // namespace platform::engine
