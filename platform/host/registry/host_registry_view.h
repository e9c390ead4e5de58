// This machine's HKEY_LOCAL_MACHINE: the registry engine over a tree that
// holds, area by area, what the Linux machine's genuine sources give
// (registry_areas.h).
//
// The view is lazy: an area is read the first time a call reaches one of
// its keys (opening a key at, above or, for areas that fill a subtree,
// below them; querying or enumerating HKEY_LOCAL_MACHINE itself reaches
// every area), and never again. A snapshot that asks for a key therefore
// reads only the sources behind it, and each of them once.
//
// Areas are kept for the life of the view, which is the life of the
// process: the tree only ever grows, and open handles point into it, so an
// area cannot be read again without pulling keys from under a handle; and
// the facts it holds (names, hardware, installed software) are, as on the
// platform, those the registry was given when it was first asked.
//
// The view runs on the thread that uses the registry, as the snapshot
// does; it takes no locks.
#pragma once

#include <chrono>
#include <string>
#include <string_view>
#include <vector>

#include "platform/registry_engine/registry_engine.h"
#include "platform/host/facts/device_names.h"
#include "platform/host/facts/rendered_facts.h"
#include "platform/host/facts/source_root.h"
#include "platform/processor.h"

namespace platform::host {

class HostRegistryView final : public engine::RegistryEngine {
 public:
  HostRegistryView(SourceRoot root, ProcessorInstructions& processor);
  HostRegistryView(const HostRegistryView&) = delete;
  HostRegistryView& operator=(const HostRegistryView&) = delete;

  LONG RegOpenKeyExA(HKEY key, const char* subKey, DWORD options, REGSAM desired, HKEY* result) override;
  LONG RegQueryInfoKeyA(HKEY key, char* className, DWORD* classSize, DWORD* reserved, DWORD* subKeys,
                        DWORD* maxSubKeyLength, DWORD* maxClassLength, DWORD* values, DWORD* maxValueNameLength,
                        DWORD* maxValueLength, DWORD* securityDescriptorSize, FILETIME* lastWriteTime) override;
  LONG RegEnumKeyExA(HKEY key, DWORD index, char* name, DWORD* nameSize, DWORD* reserved, char* className,
                     DWORD* classSize, FILETIME* lastWriteTime) override;
  LONG RegEnumValueA(HKEY key, DWORD index, char* valueName, DWORD* valueNameSize, DWORD* reserved, DWORD* type,
                     BYTE* data, DWORD* dataSize) override;

  // What reading each area has cost so far, for measurement.
  struct AreaCost {
    std::string_view area;
    bool read = false;
    std::chrono::nanoseconds time{};
  };
  std::vector<AreaCost> Costs() const;

  // The facts the areas read so far rendered into the tree, added to `facts`.
  void AddRenderedTo(RenderedFacts& facts) const;

  // The name under which an area that failed part-way logs its cause.
  static std::string AreaFailureFact(std::string_view area);

 private:
  struct Reach {
    std::string_view key;
    bool subtree;  // the area adds keys below `key`, not only `key` itself
  };
  struct Area {
    std::string_view name;
    std::vector<Reach> reaches;
    void (*reader)(HostRegistryView&);
    bool done = false;
    std::chrono::nanoseconds time{};
  };

  static std::vector<Area> Areas();
  void ReadAreasReachedBy(std::string_view path);
  void ReadAllAreas();
  void ReadArea(Area& area);
  // Keeps with each origin of a value an area stored the value's type and
  // text, as the tree holds them.
  void KeepStoredValues();

  SourceRoot root_;
  ProcessorInstructions& processor_;
  DeviceNames names_;
  std::vector<Area> areas_;
  RenderedFacts rendered_;
};

// This machine's registry view, the one HostRegistry() answers with.
HostRegistryView& HostRegistryViewOfThisMachine();

}  // namespace platform::host
