// A random machine for the whole snapshot, and what the snapshot must make
// of it. The script says what the machine holds; the prediction reads the
// snapshot's steps over the script directly, never through the registry
// calls, so that it stands apart from the code it checks.
#pragma once

#include <array>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/accounts.h"
#include "platform/multimedia_engine/multimedia_engine.h"
#include "platform/fake/fake_drives.h"
#include "platform/spooler.h"
#include "platform/system.h"

namespace platform::fake {
class FakeMachine;
}

namespace velmar::testing {

using platform::BYTE;
using platform::DWORD;

// --- The script ---

struct ScriptValue {
  std::string name;
  DWORD type = 0;
  std::vector<BYTE> data;
};

// A registry key with its values and subkeys in enumeration order. Names
// compare without regard to case, as the registry's do.
struct ScriptKey {
  std::string name;
  bool refused = false;  // may not be opened with full access
  std::vector<ScriptValue> values;
  std::vector<std::unique_ptr<ScriptKey>> children;

  // The key at `path` below this one (names joined by "\"), adding what is missing.
  ScriptKey& AddPath(std::string_view path);
  ScriptKey& AddChild(std::string_view childName);
  const ScriptKey* Child(std::string_view childName) const;
  const ScriptValue* Value(std::string_view valueName) const;
  // Replaces a value of the same name.
  void SetValue(std::string valueName, DWORD type, std::vector<BYTE> data);
};

// A file of the machine as the version calls see it.
struct ScriptFile {
  enum class Kind { kVersioned, kNoVersion, kNotAnImage } kind = Kind::kVersioned;
  DWORD fileVersionMS = 0;
  DWORD fileVersionLS = 0;
};

// The first device of one multimedia kind.
struct ScriptDevice {
  bool present = false;
  std::optional<platform::MMRESULT> failure;  // answered for every device instead
  platform::engine::DeviceCapabilities caps;
};

// "dsetup.dll" as another part of the process may have loaded it.
struct ScriptSetup {
  std::string moduleName;  // empty: nothing loaded
  std::string exportName;  // empty: no export
  int result = 0;
  DWORD version = 0;
  DWORD revision = 0;
  bool writes = true;  // the entry writes version and revision
};

struct MachineScript {
  ScriptKey registry;  // HKEY_LOCAL_MACHINE

  platform::MEMORYSTATUS memory{};
  bool memoryFails = false;
  platform::SYSTEM_INFO systemInfo{};
  bool systemInfoFails = false;
  DWORD majorVersion = 0;
  DWORD minorVersion = 0;
  DWORD buildNumber = 0;
  DWORD platformId = 0;
  std::string csdVersion;
  bool versionFails = false;

  std::string userName;
  bool userNameFails = false;
  std::string computerName;
  bool computerNameFails = false;

  bool hasScreen = true;
  int width = 0;
  int height = 0;
  int bitsPerPixel = 0;

  // In the order of platform::engine::DeviceKind.
  std::array<ScriptDevice, 6> devices;

  std::vector<platform::PRINTER_INFO> printers;
  std::optional<platform::DEFAULT_PRINTER> defaultPrinter;
  bool spoolerFails = false;

  std::map<char, platform::fake::FakeDrive> drives;  // by upper-case letter

  std::vector<std::pair<std::string, ScriptFile>> files;
  ScriptSetup setup;
  std::vector<std::pair<DWORD, std::string>> firmwareWrites;  // in order
};

// A machine drawn from `seed`; the same seed always gives the same machine.
MachineScript MakeMachine(unsigned seed);

// Installs the script on a fake machine. The setup library's entry answers
// from `script.setup`, which must outlive the construction of a component.
void InstallMachine(const MachineScript& script, platform::fake::FakeMachine& machine);

// --- The prediction ---

struct PredictedSnapshot {
  // Property name -> value, integers in decimal as the property reads.
  std::map<std::string, std::string> properties;
  // Every key path the registry is asked to open, in order.
  std::vector<std::string> openRequests;
  bool computerNameAsked = false;
  // The setup library is found among the loaded modules, so its entry is looked up.
  bool setupModuleFound = false;
  // The BIOS ROM area is read (outside the NT family only).
  bool readsFirmware = false;
};

PredictedSnapshot PredictSnapshot(const MachineScript& script);

}  // namespace velmar::testing
