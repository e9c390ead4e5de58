// Opening registry keys and searching a subtree for a value.
#include "platform/tregistry.h"
#include "sysinfo/brisel_sys_info.h"

namespace sysinfo {

Boolean TBriselSysInfo::OpenRegKey(const String&) { return false; }

String TBriselSysInfo::FindKeyByValue(const String&, const String&, const String&, String& resultPath) {
  resultPath.clear();
  return resultPath;
}

}  // namespace sysinfo
