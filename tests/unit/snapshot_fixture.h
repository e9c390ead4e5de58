// What the snapshot tests share: a scripted machine, the component built on
// it, and property checks by name.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/fake/fake_machine.h"
#include "sysinfo/brisel_sys_info.h"
#include "sysinfo/property_table.h"

namespace velmar::testing {

// Names a parameterised case after its `what`, the letters and digits kept.
struct CaseName {
  template <typename Param>
  std::string operator()(const ::testing::TestParamInfo<Param>& param) const {
    std::string name;
    for (const char c : std::string(param.param.what))
      name += (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ? c : '_';
    return name;
  }
};

// A property's expected value as text, as PropertyValueText writes it.
using ExpectedProperty = std::pair<std::string_view, std::string>;

// The text of the property of that name.
inline std::string PropertyText(const sysinfo::TBriselSysInfo& component, std::string_view name) {
  const sysinfo::PublishedProperty* property = sysinfo::FindProperty(name);
  if (property == nullptr) return "<no property " + std::string(name) + ">";
  return sysinfo::PropertyValueText(property->read(component));
}

inline void ExpectProperties(const sysinfo::TBriselSysInfo& component, const std::vector<ExpectedProperty>& expected) {
  for (const auto& [name, value] : expected) EXPECT_EQ(PropertyText(component, name), value) << name;
}

// A multimedia device of that product name and driver version.
inline platform::engine::DeviceCapabilities Device(std::string name, platform::MMVERSION version) {
  platform::engine::DeviceCapabilities device;
  device.productName = std::move(name);
  device.driverVersion = version;
  return device;
}

// What the loaded setup library answers: result, version, revision.
struct SetupAnswer {
  int result = 0;
  platform::DWORD version = 0;
  platform::DWORD revision = 0;
};

inline SetupAnswer& CurrentSetupAnswer() {
  static SetupAnswer answer;
  return answer;
}

inline int AnswerSetupVersion(platform::DWORD* version, platform::DWORD* revision) {
  *version = CurrentSetupAnswer().version;
  *revision = CurrentSetupAnswer().revision;
  return CurrentSetupAnswer().result;
}

// The machine starts with an empty registry, no devices, no printers and
// no drives; the setup library's module-wide cache is empty before and
// after each test.
class SnapshotTest : public ::testing::Test {
 protected:
  SnapshotTest() { ForgetSetupLibrary(); }
  ~SnapshotTest() override { ForgetSetupLibrary(); }

  static void ForgetSetupLibrary() {
    sysinfo::SetupModuleHandle = nullptr;
    sysinfo::SetupGetVersionEntry = nullptr;
  }

  // Another part of the process has loaded "dsetup.dll", which answers so.
  void LoadSetupLibrary(SetupAnswer answer) {
    CurrentSetupAnswer() = answer;
    machine.modules.Load("C:\\WINDOWS\\SYSTEM\\DSETUP.DLL").exports["DirectXSetupGetVersion"] =
        reinterpret_cast<platform::FARPROC>(&AnswerSetupVersion);
  }

  void Registry(std::string_view description) { machine.registry.Describe(description); }

  // The component, constructed on the scripted machine the first time;
  // its snapshot has run.
  sysinfo::TBriselSysInfo& Component() {
    if (!component_) component_ = std::make_unique<sysinfo::TBriselSysInfo>(nullptr);
    return *component_;
  }

  std::string Text(std::string_view name) { return PropertyText(Component(), name); }

  // How often the snapshot asked for the key.
  long Opens(std::string_view path) const {
    return std::count(machine.registry.openRequests.begin(), machine.registry.openRequests.end(), path);
  }

  platform::fake::FakeMachine machine;

 private:
  std::unique_ptr<sysinfo::TBriselSysInfo> component_;
};

// The snapshot of one platform family: the version call names the family.
template <platform::DWORD PlatformId>
class FamilySnapshotTest : public SnapshotTest {
 protected:
  FamilySnapshotTest() { machine.system.platformId = PlatformId; }
};

// One case of a step: the registry it meets and the properties it leaves.
struct StepCase {
  const char* what;
  std::string registry;
  std::vector<ExpectedProperty> expected;
};

// Runs the snapshot on the case's registry and checks its properties, and
// that every key the snapshot opened was closed again.
template <platform::DWORD PlatformId>
class FamilyStepTest : public FamilySnapshotTest<PlatformId>, public ::testing::WithParamInterface<StepCase> {
 protected:
  void RunCase() {
    this->Registry(GetParam().registry);
    ExpectProperties(this->Component(), GetParam().expected);
    EXPECT_EQ(this->machine.registry.OpenHandleCount(), 0u);
  }
};

}  // namespace velmar::testing
