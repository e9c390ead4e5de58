// Builds small Windows executable images (PE32 or PE32+ DLLs) for tests,
// with or without a version resource, laid out as a linker would: headers
// in the first 0x200 bytes, one ".rsrc" section after them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace velmar::testing {

struct PeImageOptions {
  bool pe32Plus = false;
  bool withVersion = true;
  std::uint32_t fileVersionMS = 0x00010002;
  std::uint32_t fileVersionLS = 0x00030004;
  std::uint32_t productVersionMS = 0x00090009;
  std::uint32_t productVersionLS = 0x00090009;
};

struct PeImage {
  std::vector<std::uint8_t> bytes;
  // Where the VS_VERSIONINFO block starts and ends in the file.
  std::size_t versionStart = 0;
  std::size_t versionEnd = 0;
};

namespace pe_detail {

inline void Put16(std::vector<std::uint8_t>& b, std::size_t at, std::uint32_t v) {
  b[at] = static_cast<std::uint8_t>(v);
  b[at + 1] = static_cast<std::uint8_t>(v >> 8);
}

inline void Put32(std::vector<std::uint8_t>& b, std::size_t at, std::uint32_t v) {
  Put16(b, at, v & 0xFFFF);
  Put16(b, at + 2, v >> 16);
}

}  // namespace pe_detail

inline PeImage BuildPeImage(const PeImageOptions& options = {}) {
  using pe_detail::Put16;
  using pe_detail::Put32;
  constexpr std::size_t kPeAt = 0x40;
  constexpr std::size_t kRawAt = 0x200;
  constexpr std::uint32_t kSectionRva = 0x1000;
  const std::size_t optionalSize = options.pe32Plus ? 240 : 224;
  const std::size_t optionalAt = kPeAt + 4 + 20;
  const std::size_t sectionTableAt = optionalAt + optionalSize;

  PeImage image;
  std::vector<std::uint8_t>& b = image.bytes;
  b.assign(0x400, 0);

  // DOS header and PE signature.
  b[0] = 'M';
  b[1] = 'Z';
  Put32(b, 0x3C, kPeAt);
  std::memcpy(&b[kPeAt], "PE\0\0", 4);

  // COFF header: i386 or AMD64, one section, a DLL.
  Put16(b, kPeAt + 4, options.pe32Plus ? 0x8664 : 0x14C);
  Put16(b, kPeAt + 6, 1);
  Put16(b, kPeAt + 20, static_cast<std::uint32_t>(optionalSize));
  Put16(b, kPeAt + 22, 0x2102);

  // Optional header: magic, alignments, and 16 data directories.
  Put16(b, optionalAt, options.pe32Plus ? 0x20B : 0x10B);
  Put32(b, optionalAt + 32, 0x1000);  // section alignment
  Put32(b, optionalAt + 36, 0x200);   // file alignment
  const std::size_t directoryCountAt = optionalAt + (options.pe32Plus ? 108 : 92);
  Put32(b, directoryCountAt, 16);

  // The section table: ".rsrc".
  std::memcpy(&b[sectionTableAt], ".rsrc\0\0\0", 8);
  Put32(b, sectionTableAt + 8, 0x200);         // virtual size
  Put32(b, sectionTableAt + 12, kSectionRva);  // virtual address
  Put32(b, sectionTableAt + 16, 0x200);        // size of raw data
  Put32(b, sectionTableAt + 20, kRawAt);       // pointer to raw data
  Put32(b, sectionTableAt + 36, 0x40000040);   // initialised, readable

  if (!options.withVersion) return image;

  // The resource directory entry.
  Put32(b, directoryCountAt + 4 + 2 * 8, kSectionRva);
  Put32(b, directoryCountAt + 4 + 2 * 8 + 4, 0x200);

  // Type RT_VERSION -> name 1 -> language 0x409 -> data entry.
  auto directory = [&b](std::size_t at, std::uint32_t id, std::uint32_t target) {
    Put16(b, kRawAt + at + 14, 1);  // one entry by ID
    Put32(b, kRawAt + at + 16, id);
    Put32(b, kRawAt + at + 20, target);
  };
  directory(0x00, 16, 0x80000000u | 0x18);
  directory(0x18, 1, 0x80000000u | 0x30);
  directory(0x30, 0x409, 0x48);
  constexpr std::size_t kBlockAt = 0x58;
  constexpr std::size_t kBlockLength = 92;
  Put32(b, kRawAt + 0x48, kSectionRva + kBlockAt);
  Put32(b, kRawAt + 0x48 + 4, kBlockLength);

  // VS_VERSIONINFO with the fixed file information.
  const std::size_t block = kRawAt + kBlockAt;
  Put16(b, block, kBlockLength);
  Put16(b, block + 2, 52);
  Put16(b, block + 4, 0);
  const std::string key = "VS_VERSION_INFO";
  for (std::size_t i = 0; i < key.size(); ++i) Put16(b, block + 6 + 2 * i, static_cast<std::uint8_t>(key[i]));
  const std::size_t info = block + 40;
  Put32(b, info, 0xFEEF04BD);
  Put32(b, info + 4, 0x00010000);
  Put32(b, info + 8, options.fileVersionMS);
  Put32(b, info + 12, options.fileVersionLS);
  Put32(b, info + 16, options.productVersionMS);
  Put32(b, info + 20, options.productVersionLS);
  Put32(b, info + 40, 0x40004);  // VOS_NT_WINDOWS32
  Put32(b, info + 44, 2);        // VFT_DLL

  image.versionStart = block;
  image.versionEnd = block + kBlockLength;
  return image;
}

}  // namespace velmar::testing
