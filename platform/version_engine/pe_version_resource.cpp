#include "platform/version_engine/pe_version_resource.h"

#include <cstdint>

#include "platform/encoding/little_endian.h"
#include "platform/version_engine/version_block.h"

namespace platform::engine {
namespace {

constexpr std::uint16_t kMzSignature = 0x5A4D;       // "MZ"
constexpr std::uint32_t kPeSignature = 0x00004550;   // "PE\0\0"
constexpr std::uint16_t kPe32Magic = 0x10B;
constexpr std::uint16_t kPe32PlusMagic = 0x20B;
constexpr std::uint32_t kResourceDirectory = 2;      // index among the data directories
constexpr std::uint32_t kRtVersion = 16;
constexpr std::uint32_t kHighBit = 0x80000000u;
constexpr std::size_t kSectionHeaderSize = 40;
constexpr std::size_t kDataDirectorySize = 8;
constexpr std::uint16_t kMostSections = 96;  // the most sections the system's loader accepts

struct Section {
  std::uint32_t virtualAddress;
  std::uint32_t rawSize;
  std::uint32_t rawOffset;
};

class ImageReader {
 public:
  explicit ImageReader(const ByteSource& image) : image_(image) {}

  bool U16(std::uint64_t offset, std::uint16_t& value) const {
    BYTE b[2];
    if (!image_.ReadAt(offset, b, sizeof b)) return false;
    value = ReadLittleEndian<std::uint16_t>(b);
    return true;
  }

  bool U32(std::uint64_t offset, std::uint32_t& value) const {
    BYTE b[4];
    if (!image_.ReadAt(offset, b, sizeof b)) return false;
    value = ReadLittleEndian<std::uint32_t>(b);
    return true;
  }

  bool ReadSections(std::uint64_t tableOffset, std::uint16_t count) {
    sections_.reserve(count);
    for (std::uint16_t i = 0; i < count; ++i) {
      const std::uint64_t at = tableOffset + std::uint64_t{i} * kSectionHeaderSize;
      Section s{};
      if (!U32(at + 12, s.virtualAddress) || !U32(at + 16, s.rawSize) || !U32(at + 20, s.rawOffset)) return false;
      sections_.push_back(s);
    }
    return true;
  }

  // The file offset of `count` bytes at an address of the loaded image; they
  // must lie within one section's data in the file.
  std::optional<std::uint64_t> OffsetOf(std::uint64_t rva, std::uint64_t count) const {
    for (const Section& s : sections_) {
      if (rva >= s.virtualAddress && rva + count <= std::uint64_t{s.virtualAddress} + s.rawSize)
        return std::uint64_t{s.rawOffset} + (rva - s.virtualAddress);
    }
    return std::nullopt;
  }

  // The image holds `count` bytes at that address, within one section.
  bool Holds(std::uint64_t rva, std::uint64_t count) const {
    const auto offset = OffsetOf(rva, count);
    return offset && image_.Size() >= *offset + count;
  }

  bool U32AtRva(std::uint64_t rva, std::uint32_t& value) const {
    const auto offset = OffsetOf(rva, 4);
    return offset && U32(*offset, value);
  }

  bool U16AtRva(std::uint64_t rva, std::uint16_t& value) const {
    const auto offset = OffsetOf(rva, 2);
    return offset && U16(*offset, value);
  }

  bool BytesAtRva(std::uint64_t rva, std::vector<BYTE>& out) const {
    const auto offset = OffsetOf(rva, out.size());
    return offset && image_.ReadAt(*offset, out.data(), out.size());
  }

 private:
  const ByteSource& image_;
  std::vector<Section> sections_;
};

struct DirectoryEntry {
  std::uint32_t nameOrId;
  std::uint32_t offset;  // from the start of the resource directory; high bit: another directory
};

// The number of entries of the resource directory at `directoryRva`; none
// when the entries it claims do not all lie in the image.
std::optional<std::uint32_t> EntryCount(const ImageReader& reader, std::uint64_t directoryRva) {
  std::uint16_t named = 0;
  std::uint16_t ids = 0;
  if (!reader.U16AtRva(directoryRva + 12, named) || !reader.U16AtRva(directoryRva + 14, ids)) return std::nullopt;
  const std::uint32_t count = std::uint32_t{named} + ids;
  if (!reader.Holds(directoryRva + 16, std::uint64_t{count} * 8)) return std::nullopt;
  return count;
}

// Entry `index` of the resource directory at `directoryRva`; named entries come first.
std::optional<DirectoryEntry> EntryAt(const ImageReader& reader, std::uint64_t directoryRva, std::uint32_t index) {
  const std::uint64_t at = directoryRva + 16 + std::uint64_t{index} * 8;
  DirectoryEntry e{};
  if (!reader.U32AtRva(at, e.nameOrId) || !reader.U32AtRva(at + 4, e.offset)) return std::nullopt;
  return e;
}

// The first entry of the directory that an entry points to, if it is one.
std::optional<DirectoryEntry> FirstEntryBelow(const ImageReader& reader, std::uint64_t resourceRva,
                                              const DirectoryEntry& entry) {
  if ((entry.offset & kHighBit) == 0) return std::nullopt;
  const std::uint64_t directory = resourceRva + (entry.offset & ~kHighBit);
  const auto count = EntryCount(reader, directory);
  if (!count || *count == 0) return std::nullopt;
  return EntryAt(reader, directory, 0);
}

// The type entry RT_VERSION of the root directory; the scan stops there.
std::optional<DirectoryEntry> VersionTypeEntry(const ImageReader& reader, std::uint64_t resourceRva) {
  const auto count = EntryCount(reader, resourceRva);
  if (!count) return std::nullopt;
  for (std::uint32_t i = 0; i < *count; ++i) {
    const auto entry = EntryAt(reader, resourceRva, i);
    if (!entry) return std::nullopt;
    if (entry->nameOrId == kRtVersion) return entry;
  }
  return std::nullopt;
}

}  // namespace

std::optional<std::vector<BYTE>> ReadVersionResource(const ByteSource& image) {
  ImageReader reader(image);

  std::uint16_t mz = 0;
  std::uint32_t peOffset = 0;
  std::uint32_t pe = 0;
  if (!reader.U16(0, mz) || mz != kMzSignature || !reader.U32(0x3C, peOffset)) return std::nullopt;
  if (!reader.U32(peOffset, pe) || pe != kPeSignature) return std::nullopt;

  const std::uint64_t coff = std::uint64_t{peOffset} + 4;
  const std::uint64_t optional = coff + 20;
  std::uint16_t sectionCount = 0;
  std::uint16_t optionalSize = 0;
  std::uint16_t magic = 0;
  if (!reader.U16(coff + 2, sectionCount) || !reader.U16(coff + 16, optionalSize) || !reader.U16(optional, magic))
    return std::nullopt;
  // More sections than the system's loader accepts: not an image it would load.
  if (sectionCount > kMostSections) return std::nullopt;

  std::uint64_t directoryCountAt = 0;
  if (magic == kPe32Magic) {
    directoryCountAt = 92;
  } else if (magic == kPe32PlusMagic) {
    directoryCountAt = 108;
  } else {
    return std::nullopt;
  }
  const std::uint64_t resourceEntryAt = directoryCountAt + 4 + kResourceDirectory * kDataDirectorySize;
  std::uint32_t directoryCount = 0;
  std::uint32_t resourceRva = 0;
  if (!reader.U32(optional + directoryCountAt, directoryCount) || directoryCount <= kResourceDirectory ||
      resourceEntryAt + kDataDirectorySize > optionalSize || !reader.U32(optional + resourceEntryAt, resourceRva) ||
      resourceRva == 0)
    return std::nullopt;
  if (!reader.ReadSections(optional + optionalSize, sectionCount)) return std::nullopt;

  // Type RT_VERSION, then its first name and its first language.
  const auto version = VersionTypeEntry(reader, resourceRva);
  if (!version) return std::nullopt;
  const auto name = FirstEntryBelow(reader, resourceRva, *version);
  if (!name) return std::nullopt;
  const auto language = FirstEntryBelow(reader, resourceRva, *name);
  if (!language || (language->offset & kHighBit) != 0) return std::nullopt;

  // The data entry: the resource's address in the image and its size.
  const std::uint64_t dataEntry = std::uint64_t{resourceRva} + language->offset;
  std::uint32_t dataRva = 0;
  std::uint32_t dataSize = 0;
  std::uint16_t blockLength = 0;
  if (!reader.U32AtRva(dataEntry, dataRva) || !reader.U32AtRva(dataEntry + 4, dataSize) ||
      !reader.U16AtRva(dataRva, blockLength))
    return std::nullopt;
  // The whole of the data the entry claims lies in one section of the file,
  // and the block within it.
  if (blockLength > dataSize || !reader.Holds(dataRva, dataSize)) return std::nullopt;

  std::vector<BYTE> block(blockLength);
  if (!reader.BytesAtRva(dataRva, block) || !IsVersionInfoBlock(block)) return std::nullopt;
  return block;
}

}  // namespace platform::engine
