// The user part of this process's address space: where it begins and ends,
// the limit put on it and how much of it is mapped.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "platform/host/facts/fact.h"
#include "platform/host/facts/source_root.h"

namespace platform::host {

struct AddressSpace {
  // The lowest address a program may map, /proc/sys/vm/mmap_min_addr.
  std::optional<std::uint64_t> lowest;
  // The end (one past the last address) of the user part.
  std::optional<std::uint64_t> end;
  // The process's address-space limit (RLIMIT_AS) in bytes; absent when
  // unlimited or unknown.
  std::optional<std::uint64_t> limit;
  // The size of everything the process has mapped (VmSize).
  std::optional<std::uint64_t> mapped;
};

// "address sizes : 39 bits physical, 48 bits virtual" of /proc/cpuinfo: the
// number of virtual bits; nothing when no processor lists it.
std::optional<unsigned> ParseVirtualAddressBits(std::string_view cpuinfo);

// The end of a 64-bit process's user part for a virtual address width:
// Linux gives programs the lower half of the addresses and keeps the last
// page below the half unmapped. Nothing for a width it cannot be.
std::optional<std::uint64_t> UserSpaceEnd(unsigned virtualBits, std::uint64_t pageSize);

// The soft "Max address space" of /proc/self/limits; nothing when it is
// "unlimited" or not listed.
std::optional<std::uint64_t> ParseAddressSpaceLimit(std::string_view limits);

// "VmSize:  3896 kB" of /proc/self/status, in bytes.
std::optional<std::uint64_t> ParseMappedSize(std::string_view status);

// A number alone in a text, as /proc/sys files hold it.
std::optional<std::uint64_t> ParseNumberFile(std::string_view text);

// The end of this process's user part, from the processor's virtual address
// width that /proc/cpuinfo lists; nothing for a 32-bit process, whose split
// its kernel chose and no file tells.
std::optional<std::uint64_t> ReadUserSpaceEnd(const SourceRoot& root, std::uint64_t pageSize);

// The lowest address a program may map, /proc/sys/vm/mmap_min_addr.
std::optional<std::uint64_t> ReadLowestAddress(const SourceRoot& root);

// The same two as facts, with their files or why they give nothing.
Fact<std::uint64_t> UserSpaceEndFact(const SourceRoot& root, std::uint64_t pageSize);
Fact<std::uint64_t> LowestAddressFact(const SourceRoot& root);

// All but the end, which stays the same while the machine runs and is
// costly to read (the kernel composes /proc/cpuinfo on every read).
AddressSpace ReadAddressSpace(const SourceRoot& root);

}  // namespace platform::host
