// The areas of this machine's HKEY_LOCAL_MACHINE. Each adds to the tree the
// keys and values that a genuine Linux source gives for its area, in the
// types the platform stores them in, and nothing where the source is
// missing or does not read as what it should be: the key or value is then
// absent, as on a platform machine that lacks it.
//
// Every area reads below a source root, so that recorded trees of other
// machines can stand in for this one; the processor area takes the CPUID
// results instead of executing the instruction.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/registry_engine/registry_tree.h"
#include "platform/host/facts/device_names.h"
#include "platform/host/facts/firmware_facts.h"
#include "platform/host/facts/registry_places.h"
#include "platform/host/facts/rendered_facts.h"
#include "platform/host/facts/source_root.h"
#include "platform/processor.h"
#include "platform/registry_names.h"

namespace platform::host {

// What an area keeps for the report of sources: a value it rendered came
// from `source`, or it left the value out, and why.
void ValueFrom(ValueOrigins& origins, std::string_view key, std::string_view value, std::string source);
void ValueMissing(ValueOrigins& origins, std::string_view key, std::string_view value, std::string why);

// --- Computer name and time zone (computer_keys.cpp).

// "ComputerName" under ...\ComputerName\ActiveComputerName: the host name
// as the kernel holds it.
void AddComputerNameKeys(engine::RegistryTree& tree, const SourceRoot& root, ValueOrigins& origins);
// "StandardName" under ...\TimeZoneInformation: the configured zone's name.
void AddTimeZoneKeys(engine::RegistryTree& tree, const SourceRoot& root, ValueOrigins& origins);

// --- Processor (processor_keys.cpp).

// "VendorIdentifier" and "Identifier" under ...\CentralProcessor\0.
void AddProcessorKeys(engine::RegistryTree& tree, const CpuidResult& leaf0, const CpuidResult& leaf1,
                      ValueOrigins& origins);

// The 12 characters of the vendor from leaf 0 (EBX, EDX, ECX); nothing when
// the processor gave none.
std::optional<std::string> CpuidVendor(const CpuidResult& leaf0);
// "x86 Family F Model M Stepping S" from leaf 1's signature, with the
// display family and model (the extended fields folded in).
std::string CpuidIdentifier(const CpuidResult& leaf1);

// --- Version (version_keys.cpp).

// "CurrentType" under SOFTWARE\Microsoft\Windows NT\CurrentVersion.
void AddVersionKeys(engine::RegistryTree& tree, const SourceRoot& root, ValueOrigins& origins);

// --- Firmware (firmware_keys.cpp).

// "SystemBiosVersion" and "SystemBiosDate" under HARDWARE\DESCRIPTION\System.
void AddFirmwareKeys(engine::RegistryTree& tree, const FirmwareFacts& facts, ValueOrigins& origins);

// The platform's "MM/DD/YY" of DMI's "MM/DD/YYYY"; nothing for any other form.
std::optional<std::string> ShortBiosDate(std::string_view dmiDate);

// --- Video (video_keys.cpp).

// "\Device\Video0" under HARDWARE\DEVICEMAP\VIDEO and the adapter key it
// names, for the first display device.
void AddVideoKeys(engine::RegistryTree& tree, const SourceRoot& root, DeviceNames& names,
                  ValueOrigins& origins);

// Text as UTF-16LE code units with a terminating zero unit, as the
// platform's display drivers store their adapter texts. Bytes that are not
// well-formed UTF-8 count as one character each, as Latin-1.
std::vector<BYTE> Utf16LeText(std::string_view text);
// Wide bytes as a narrow reader takes them: every byte but the zero ones.
std::string NarrowReading(const std::vector<BYTE>& wide);

// --- Network (network_keys.cpp).

// "Description" under ...\NetworkCards\1, for the first network adapter.
void AddNetworkKeys(engine::RegistryTree& tree, const SourceRoot& root, DeviceNames& names,
                  ValueOrigins& origins);

// --- Sound (sound_keys.cpp).

// A key per sound card under SYSTEM\CurrentControlSet\Enum.
void AddSoundKeys(engine::RegistryTree& tree, const SourceRoot& root, DeviceNames& names,
                  ValueOrigins& origins);

// --- ODBC (odbc_keys.cpp).

// "ODBC32.DLL" under SOFTWARE\ODBC\ODBCINST.INI\ODBC Core\FileList, where
// the unixODBC driver manager is installed.
void AddOdbcKeys(engine::RegistryTree& tree, const SourceRoot& root, ValueOrigins& origins);

}  // namespace platform::host
