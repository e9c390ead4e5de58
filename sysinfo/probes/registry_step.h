// The snapshot's registry step: open one key on the component's accessor,
// test each value and read it or clear its property, close the key.
#pragma once

#include "platform/registry_names.h"
#include "platform/runtime/tregistry.h"
#include "sysinfo/brisel_sys_info.h"
#include "sysinfo/types.h"

namespace sysinfo {

// The names of the keys and values the snapshot reads.
namespace reg = platform::reg;

// Opens the step's key when made and closes it when the step ends, also
// when a read that is not guarded fails and ends the step early.
class RegistryStep {
 public:
  RegistryStep(TBriselSysInfo& component, const String& key);
  ~RegistryStep();
  RegistryStep(const RegistryStep&) = delete;
  RegistryStep& operator=(const RegistryStep&) = delete;

  // False when the key did not open: the step then leaves its properties as
  // they are.
  bool Opened() const { return opened_; }

  bool Exists(const String& value) const;
  // The value's text, or its property cleared when it is missing. A value
  // that is not text raises ERegistryException and leaves the property as
  // it was.
  void ReadText(const String& value, String& property) const;
  // The same for a 32-bit integer value; 0 when it is missing.
  void ReadInteger(const String& value, Integer& property) const;

  // The open key's accessor, for the reads a step makes itself.
  platform::TRegistry& Registry() const { return *registry_; }

 private:
  platform::TRegistry* registry_;  // null outside a snapshot: nothing opens then
  bool opened_;
};

// A binary value read into a zero-filled buffer of `capacity` bytes, for the
// guarded raw reads: the bytes it copied, up to the first zero byte, as
// text. Raises ERegistryException for a value that is not binary or larger
// than the buffer.
String ReadBinaryText(const platform::TRegistry& registry, const String& value, int capacity);

// A binary value of at most 4 bytes read into a 4-byte number that starts as
// zero, so the bytes a shorter value does not fill are 0; little-endian.
// Raises ERegistryException for a value that is not binary or is longer.
platform::DWORD ReadBinaryNumber(const platform::TRegistry& registry, const String& value);

}  // namespace sysinfo
