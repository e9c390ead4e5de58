// The registry on this machine: Linux has none, so HKEY_LOCAL_MACHINE holds
// no keys and every key reports missing.
#include <gtest/gtest.h>

#include <string>

#include "platform/registry.h"
#include "platform/forms/tregistry.h"
#include "sysinfo/brisel_sys_info.h"

namespace {

using namespace platform;

TEST(RegistryHost, EveryKeyReportsMissing) {
  HKEY key = nullptr;
  for (const char* path : {"SYSTEM\\CurrentControlSet\\Control\\ComputerName\\ActiveComputerName",
                           "SOFTWARE\\Borland\\Database Engine", "hardware\\DESCRIPTION\\System\\CentralProcessor\\0"}) {
    EXPECT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, path, 0, KEY_ALL_ACCESS, &key),
              static_cast<LONG>(ERROR_FILE_NOT_FOUND))
        << path;
    EXPECT_EQ(key, nullptr);
  }
  DWORD subKeys = 1;
  DWORD values = 1;
  ASSERT_EQ(RegQueryInfoKeyA(HKEY_LOCAL_MACHINE, nullptr, nullptr, nullptr, &subKeys, nullptr, nullptr, &values,
                             nullptr, nullptr, nullptr, nullptr),
            static_cast<LONG>(ERROR_SUCCESS));
  EXPECT_EQ(subKeys, 0u);
  EXPECT_EQ(values, 0u);
}

TEST(RegistryHost, TheHelpersFindNothingAndReturnNormally) {
  std::string result = "stale";
  EXPECT_EQ(sysinfo::TBriselSysInfo::FindKeyByValue("SYSTEM\\CurrentControlSet\\Enum", "FunctionDesc", "Audio",
                                                    result),
            "");
  EXPECT_EQ(result, "");

  sysinfo::TBriselSysInfo component(nullptr);
  component.CreateRegistryAccessor();
  EXPECT_FALSE(component.OpenRegKey("SYSTEM\\CurrentControlSet\\Control\\TimeZoneInformation"));
  EXPECT_FALSE(component.Registry()->ValueExists("StandardName"));
  EXPECT_EQ(component.Registry()->ReadString("StandardName"), "");
  component.ReleaseRegistryAccessor();
}

}  // namespace
