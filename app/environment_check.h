// The checks of the user's environment made before Qt starts. Whether it
// names a display at all; and the files it names for the libraries Qt reads
// before any of the monitor's code runs: the X server's authority file (read
// by the X connection), the locale files of LOCPATH (setlocale for every
// category) and the zone file of TZ. Those libraries open them without a
// bound, so a FIFO or a device there would hold the monitor before its
// window appears.
#pragma once

#include <optional>
#include <string>

// Why no window could be shown, when that is plain before Qt starts: no
// platform named and no display in the environment.
std::optional<std::string> MissingDisplay();

// Why the X connection cannot be given the authority file: DISPLAY is set
// and the file the environment names (XAUTHORITY, else .Xauthority in the
// home folder) is there but is no regular file. Nothing where it is a
// regular file, missing (the connection then goes without a cookie, as
// today) or no display is named.
std::optional<std::string> UnusableAuthority();

// Why Qt would wait without end for the user database: XDG_RUNTIME_DIR is
// not set, so Qt names its runtime folder after the user, whom it looks up
// without a bound, and the database did not answer within its limit (a
// FIFO as /etc/passwd). Nothing where the variable is set or the database
// answers.
std::optional<std::string> UnansweredUserDatabase();

// Changes this process's environment, before Qt starts, so that the C
// library is handed no locale or zone file of the user's that is no regular
// file: LOCPATH is left out where it would supply such a file for any
// category of the user's locale, and a zone file TZ names that is no
// regular file gives way to UTC. Everything else is left as it is.
void UseOnlyRegularLibraryFiles();
