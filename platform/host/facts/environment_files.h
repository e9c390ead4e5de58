// The files the user's own environment names for the C library: the zone
// file of TZ and the locale files of LOCPATH. The library opens them without
// a bound, so a FIFO or a device there would hold the caller without end;
// these tell beforehand whether they may be handed on.
#pragma once

namespace platform::host {

// Whether the time zone TZ names may be handed to the C library: TZ names no
// file that is there (unset, a rule such as "CET-1CEST", a missing file), or
// a regular one. A name without a leading '/' is looked up in TZDIR, else
// the system's zone folder, as the library does.
bool UsableZone();

// Whether the locale the environment names for `category` ("LC_TIME",
// "LC_NUMERIC", ...: LC_ALL, else the category's own variable, else LANG)
// may be handed to the C library: LOCPATH is unset, the locale is "C" or
// "POSIX", or every file for the category in LOCPATH's folders, under every
// form of the name the library tries, is a regular file or missing. A
// category's directory counts by the SYS_ file in it, which the library
// opens in its place.
bool UsableLocaleFiles(const char* category);

}  // namespace platform::host
