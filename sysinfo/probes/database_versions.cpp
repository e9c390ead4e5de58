// The DirectX version the setup library reports, and the versions of the
// database engine and of the ODBC driver manager from their DLLs.
#include <string>

#include "sysinfo/brisel_sys_info.h"
#include "sysinfo/probes/registry_step.h"

namespace sysinfo {

void TBriselSysInfo::CollectDirectX() {
  platform::DWORD version = 0;
  platform::DWORD revision = 0;
  if (QuerySetupVersion(version, revision) < 1) {
    drxVersion_.clear();
    return;
  }
  drxVersion_ =
      std::to_string(static_cast<Integer>(version)) + "." + std::to_string(static_cast<Integer>(revision));
}

void TBriselSysInfo::CollectDatabaseEngineVersion() {
  const RegistryStep step(*this, reg::kDatabaseEngineKey);
  if (!step.Opened()) return;
  if (!step.Exists(reg::kDllPath)) {
    dbBDEVersion_.clear();
    return;
  }
  // The folder gets its backslash whether or not it ends in one already.
  const String folder = step.Registry().ReadString(reg::kDllPath);
  dbBDEVersion_ = ReadFileVersion(folder + "\\" + "IDAPI32.DLL");
}

void TBriselSysInfo::CollectOdbcVersion() {
  const RegistryStep step(*this, reg::kOdbcFileListKey);
  if (!step.Opened()) return;
  if (!step.Exists(reg::kOdbc32Dll)) {
    dbODBCVersion_.clear();
    return;
  }
  dbODBCVersion_ = ReadFileVersion(step.Registry().ReadString(reg::kOdbc32Dll));
}

}  // namespace sysinfo
