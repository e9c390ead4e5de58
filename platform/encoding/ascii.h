// Letters and digits of the ASCII range, whatever locale the process runs
// in: the drive letters, file-system names and hexadecimal numbers the
// platform and Linux's files spell in ASCII.
#pragma once

namespace platform {

// 'a' to 'z' in upper case; every other character as it is.
constexpr char AsciiUpper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// The value of a hexadecimal digit of either case; -1 for any other character.
constexpr int HexDigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace platform
