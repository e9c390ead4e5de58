// Letter case of 8-bit text in the system's ANSI code page, taken to be
// Windows-1252 (Western European): the letters of ASCII and of Latin-1 and
// the few that code page places at 0x8A to 0x9F.
//
// The registry compares key and value names this way, and the component
// compares value names this way when it searches the registry, so both use
// this one definition.
#pragma once

#include <string>
#include <string_view>

namespace platform::engine {

// The upper-case form of one character; characters without one are returned unchanged.
char AnsiUpperChar(char c);

// `text` with every character in its upper-case form.
std::string AnsiUpperCase(std::string_view text);

// True when both texts are the same but for letter case.
bool AnsiSameText(std::string_view a, std::string_view b);

}  // namespace platform::engine
