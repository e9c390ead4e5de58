// Small routines that turn raw sources into property text.
#include <cstring>
#include <string>
#include <vector>

#include "platform/firmware.h"
#include "platform/modules.h"
#include "platform/version.h"
#include "sysinfo/brisel_sys_info.h"

namespace sysinfo {

String TBriselSysInfo::ReadFileVersion(const String& fileName) {
  String result;
  if (fileName.empty()) return result;

  platform::DWORD handle = 0;
  const platform::DWORD size = platform::GetFileVersionInfoSizeA(fileName.c_str(), &handle);
  if (size == 0) return result;

  // The block lives for this call only and goes on every path.
  std::vector<platform::BYTE> block(size);
  if (!platform::GetFileVersionInfoA(fileName.c_str(), handle, size, block.data())) return result;

  void* value = nullptr;
  platform::UINT length = 0;
  if (platform::VerQueryValueA(block.data(), "\\", &value, &length) && value != nullptr &&
      length >= sizeof(platform::VS_FIXEDFILEINFO)) {
    platform::VS_FIXEDFILEINFO info;
    std::memcpy(&info, value, sizeof info);
    result = std::to_string(info.dwFileVersionMS >> 16) + "." + std::to_string(info.dwFileVersionMS & 0xFFFF) + "." +
             std::to_string(info.dwFileVersionLS >> 16) + "." + std::to_string(info.dwFileVersionLS & 0xFFFF);
  }
  return result;
}

String TBriselSysInfo::WideBytesToText(const platform::BYTE* buffer, int count) {
  String result;
  if (buffer == nullptr) return result;
  int zeros = 0;
  for (int i = 0; i < count; ++i) {
    if (buffer[i] != 0) {
      result.push_back(static_cast<Char>(buffer[i]));
      zeros = 0;
    } else if (++zeros == 2) {
      break;
    }
  }
  return result;
}

Integer TBriselSysInfo::QuerySetupVersion(platform::DWORD& version, platform::DWORD& revision) {
  // Only a library some other part of the process has loaded is found; it
  // is never loaded here. Once the handle is found, the entry is looked up
  // that once and kept, also when it is missing.
  if (SetupModuleHandle == nullptr) {
    SetupModuleHandle = platform::GetModuleHandleA("dsetup.dll");
    if (SetupModuleHandle != nullptr)
      SetupGetVersionEntry = platform::GetProcAddress(SetupModuleHandle, "DirectXSetupGetVersion");
  }
  if (SetupModuleHandle == nullptr || SetupGetVersionEntry == nullptr) return 0;
  using DirectXSetupGetVersion = int (*)(platform::DWORD* version, platform::DWORD* revision);
  return reinterpret_cast<DirectXSetupGetVersion>(SetupGetVersionEntry)(&version, &revision);
}

String TBriselSysInfo::ReadBiosString(platform::DWORD linearAddress) {
  // Read up to the end of one page at a time, since readability changes
  // only between pages: a text that ends just before an unreadable page
  // still reads. A fault, or reaching the end of the first megabyte before
  // a zero byte, gives empty text.
  String text;
  platform::BYTE page[platform::kMemoryPageSize];
  platform::DWORD address = linearAddress;
  while (address < platform::kFirstMegabyte) {
    const platform::DWORD count = platform::kMemoryPageSize - address % platform::kMemoryPageSize;
    if (!platform::ReadLinearMemory(address, page, count)) return {};
    const void* zero = std::memchr(page, 0, count);
    if (zero != nullptr) {
      text.append(reinterpret_cast<const char*>(page), static_cast<const platform::BYTE*>(zero) - page);
      return text;
    }
    text.append(reinterpret_cast<const char*>(page), count);
    address += count;
  }
  return {};
}

}  // namespace sysinfo
