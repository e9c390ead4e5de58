// A short, readable description of registry content for tests, in the shape
// of a registry export. One item a line; leading blanks are ignored:
//
//   ; a comment
//   [SYSTEM\CurrentControlSet\Enum\PCI\VEN_1]    a key, and the keys above it
//   [SOFTWARE\Locked] no-full-access              a key that refuses KEY_ALL_ACCESS
//   "FunctionDesc"="Audio"                        REG_SZ, in the last key named
//   @="text"                                      the key's default value
//   "Path"=expand:"%SystemRoot%\x5C"              REG_EXPAND_SZ
//   "List"=multi:"a","b"                          REG_MULTI_SZ
//   "Flags"=dword:0000001f                        REG_DWORD, hexadecimal
//   "Raw"=hex:41,00,42,00                         REG_BINARY, bytes in hexadecimal
//   "Odd"=hex(b):01,00,00,00,00,00,00,00          any type number, raw bytes
//
// In quoted text \" is a quote, \\ a backslash and \xHH the byte HH.
// Keys are enumerated in the order they are first named.
#pragma once

#include <string_view>

#include "platform/registry_engine/registry_tree.h"

namespace platform::fake {

// Adds the described keys and values to `tree`. Throws std::invalid_argument,
// naming the line, for a description it cannot read.
void DescribeRegistry(engine::RegistryTree& tree, std::string_view description);

}  // namespace platform::fake
