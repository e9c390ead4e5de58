// A scriptable registry below HKEY_LOCAL_MACHINE: the shared engine, filled
// from a readable description (see registry_description.h) or through the
// tree's builder, with a log of the keys asked for.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/registry_engine/registry_engine.h"
#include "platform/fake/registry_description.h"

namespace platform::fake {

class FakeRegistryServices final : public engine::RegistryEngine {
 public:
  // Adds the described keys and values.
  void Describe(std::string_view description) { DescribeRegistry(Tree(), description); }

  // The sub-key path of every RegOpenKeyExA call, in the order made,
  // whether or not the key opened.
  std::vector<std::string> openRequests;

  LONG RegOpenKeyExA(HKEY key, const char* subKey, DWORD options, REGSAM desired, HKEY* result) override {
    openRequests.emplace_back(subKey != nullptr ? subKey : "");
    return RegistryEngine::RegOpenKeyExA(key, subKey, options, desired, result);
  }
};

}  // namespace platform::fake
