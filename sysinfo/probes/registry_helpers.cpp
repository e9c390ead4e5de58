// Opening registry keys and searching a subtree for a value.
#include <algorithm>
#include <memory>

#include "platform/registry_engine/ansi_case.h"
#include "platform/runtime/tregistry.h"
#include "sysinfo/brisel_sys_info.h"

namespace sysinfo {
namespace {

bool ContainsName(const std::vector<String>& names, const String& name) {
  return std::any_of(names.begin(), names.end(),
                     [&name](const String& candidate) { return platform::engine::AnsiSameText(candidate, name); });
}

}  // namespace

void TBriselSysInfo::CreateRegistryAccessor() {
  Reg_ = std::make_unique<platform::TRegistry>();
  Reg_->SetRootKey(platform::HKEY_LOCAL_MACHINE);
}

void TBriselSysInfo::ReleaseRegistryAccessor() { Reg_.reset(); }

Boolean TBriselSysInfo::OpenRegKey(const String& path) {
  // Outside the snapshot there is no accessor and so nothing to open.
  if (Reg_ == nullptr) return false;
  Reg_->CloseKey();
  return Reg_->OpenKey(path);
}

String TBriselSysInfo::FindKeyByValue(const String& startPath, const String& valueName, const String& wanted,
                                      String& resultPath) {
  resultPath.clear();
  // The search has an accessor of its own, so the component's open key is
  // left as it is; both lists and the accessor go when this returns, also
  // when a failure passes through.
  platform::TRegistry reg;
  reg.SetRootKey(platform::HKEY_LOCAL_MACHINE);
  TKeySearch search{reg, valueName, wanted, {}, {}};
  std::vector<String> startNames;

  reg.CloseKey();
  if (reg.OpenKey(startPath)) {
    reg.GetKeyNames(startNames);
    SearchSubKeys(startPath, startNames, search);
    reg.CloseKey();
  }
  resultPath = search.Result;
  return resultPath;
}

void TBriselSysInfo::SearchSubKeys(const String& parentPath, const std::vector<String>& names, TKeySearch& search) {
  platform::TRegistry& reg = search.Reg;
  for (const String& name : names) {
    reg.CloseKey();
    const String path = parentPath + "\\" + name;
    // A key that does not open, missing or refused, is skipped with all below it.
    if (!reg.OpenKey(path)) continue;

    reg.GetValueNames(search.ValueNames);
    if (ContainsName(search.ValueNames, search.ValueName)) {
      // The keys below a key that holds the value are never searched. A
      // value of that name that is not text cannot hold the wanted text:
      // the key does not match, and the search goes on with its sibling.
      String text;
      try {
        text = reg.ReadString(search.ValueName);
      } catch (const platform::ERegistryException&) {
        continue;
      }
      if (text == search.Wanted) {
        search.Result = path;
        return;
      }
      continue;
    }

    if (reg.HasSubKeys()) {
      // All names of the next level are listed before any of them is
      // opened, so descending leaves the enumeration of this level intact.
      std::vector<String> subNames;
      reg.GetKeyNames(subNames);
      SearchSubKeys(path, subNames, search);
      if (!search.Result.empty()) return;
    }
  }
}

}  // namespace sysinfo
