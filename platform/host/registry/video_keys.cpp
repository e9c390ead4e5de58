// The display adapter (facts/display_adapter_facts.h), keyed, as on the
// platform, by the driver that runs it: the kernel driver's name.
// - "\Device\Video0": the adapter key's path below \REGISTRY\Machine.
// - "HardwareInformation.AdapterString": vendor and device name from the
//   PCI ID database; "HardwareInformation.ChipType": the device's name
//   alone, the chip as the database names it. Both UTF-16LE binary data
//   with a terminating zero, as the platform's drivers store them; absent
//   where the database lacks the device. Programs of the platform read
//   these values as narrow text too, each byte but the zero ones a
//   character, and a letter outside Latin-1 then gives bytes such as a line
//   end or an escape (U+0A41 is 41 0A): a name whose bytes read so hold a
//   control is absent, as any text holding a control is.
// - "HardwareInformation.MemorySize": 4 bytes, little-endian, where the
//   driver reports its memory (amdgpu's mem_info_vram_total); absent
//   otherwise, for integrated graphics too, which have no memory of their own.
// - "HardwareInformation.DacType": absent; Linux reports no DAC.
#include <algorithm>
#include <limits>
#include <utility>

#include "platform/encoding/little_endian.h"
#include "platform/host/facts/display_adapter_facts.h"
#include "platform/host/facts/fact_text.h"
#include "platform/host/registry/registry_areas.h"

namespace platform::host {

std::vector<BYTE> Utf16LeText(std::string_view text) {
  std::vector<BYTE> bytes;
  const auto put = [&](std::uint32_t unit) {
    bytes.push_back(static_cast<BYTE>(unit));
    bytes.push_back(static_cast<BYTE>(unit >> 8));
  };
  for (std::size_t i = 0; i < text.size();) {
    const auto lead = static_cast<unsigned char>(text[i]);
    const std::size_t length = lead < 0x80                   ? 1
                               : lead >= 0xF0 && lead < 0xF5 ? 4
                               : lead >= 0xE0 && lead < 0xF0 ? 3
                               : lead >= 0xC2 && lead < 0xE0 ? 2
                                                             : 0;
    std::uint32_t point = length == 1 ? lead : length == 2 ? lead & 0x1F : length == 3 ? lead & 0x0F : lead & 0x07;
    bool wellFormed = length != 0 && i + length <= text.size();
    for (std::size_t k = 1; wellFormed && k < length; ++k) {
      const auto next = static_cast<unsigned char>(text[i + k]);
      wellFormed = (next & 0xC0) == 0x80;
      point = point << 6 | (next & 0x3F);
    }
    wellFormed = wellFormed && !(length == 3 && (point < 0x800 || (point >= 0xD800 && point < 0xE000))) &&
                 !(length == 4 && (point < 0x10000 || point > 0x10FFFF));
    if (!wellFormed) {
      put(lead);
      ++i;
      continue;
    }
    if (point >= 0x10000) {
      point -= 0x10000;
      put(0xD800 + (point >> 10));
      put(0xDC00 + (point & 0x3FF));
    } else {
      put(point);
    }
    i += length;
  }
  put(0);
  return bytes;
}

std::string NarrowReading(const std::vector<BYTE>& wide) {
  std::string narrow;
  for (const BYTE byte : wide)
    if (byte != 0) narrow += static_cast<char>(byte);
  return narrow;
}

void AddVideoKeys(engine::RegistryTree& tree, const SourceRoot& root, DeviceNames& names, ValueOrigins& origins) {
  const DisplayAdapterFacts facts = ReadDisplayAdapter(root, names);
  if (!facts.device.value) {
    ValueMissing(origins, reg::kVideoMapKey, reg::kVideoDevice, facts.device.origin);
    return;
  }
  const DisplayDevice& display = *facts.device.value;
  ValueFrom(origins, reg::kVideoMapKey, reg::kVideoDevice, facts.device.origin);
  // The platform's own spelling of the services key in device paths.
  const std::string adapterKey = reg::kAdapterKeyStart + display.driver + reg::kAdapterKeyEnd;
  tree.AddKey(reg::kVideoMapKey).SetText(reg::kVideoDevice, reg::kDevicePathStart + adapterKey);
  auto& adapter = tree.AddKey(adapterKey);
  const auto& name = facts.name.value;
  const std::pair<const char*, std::string> texts[] = {{reg::kHardwareAdapterString, name ? name->Full() : ""},
                                                       {reg::kHardwareChipType, name ? name->device : ""}};
  for (const auto& [value, text] : texts) {
    if (!facts.name.Known()) {
      ValueMissing(origins, kAdapterKeyNote, value, facts.name.origin);
      continue;
    }
    auto wide = Utf16LeText(text);
    if (!IsPlainText(NarrowReading(wide))) {
      ValueMissing(origins, kAdapterKeyNote, value,
                   "the PCI ID database (pci.ids) names the device of " + display.pci.path +
                       " with characters whose UTF-16 bytes, read as narrow text, hold a control character");
      continue;
    }
    adapter.SetBinary(value, std::move(wide));
    ValueFrom(origins, kAdapterKeyNote, value, facts.name.origin);
  }
  if (const auto& memory = facts.memoryBytes.value) {
    // The value holds 32 bits; a larger memory reads as the largest number
    // it can hold, as the platform's 32-bit memory sizes saturate.
    const auto size =
        static_cast<std::uint32_t>(std::min<std::uint64_t>(*memory, std::numeric_limits<std::uint32_t>::max()));
    const auto bytes = LittleEndianBytes(size);
    adapter.SetBinary(reg::kHardwareMemorySize, {bytes.begin(), bytes.end()});
    ValueFrom(origins, kAdapterKeyNote, reg::kHardwareMemorySize, facts.memoryBytes.origin);
  } else {
    ValueMissing(origins, kAdapterKeyNote, reg::kHardwareMemorySize, facts.memoryBytes.origin);
  }
}

}  // namespace platform::host
