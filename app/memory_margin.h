// Room for the libraries that do not survive an allocation that fails.
// Qt's containers and images, GLib and fontconfig fault or abort where
// memory runs out inside them: a line edit's cursor drawn with a painter
// whose image could not be had, a window icon's list written through a null
// pointer, the session bus's thread that gets its stack and nothing more,
// fontconfig's configuration parser. Before each of them starts, the monitor
// makes sure there is room for it and ends with its one line where there
// is none.
#pragma once

// Whether there is room to start the session bus's thread and to load the
// font database; where there is, both are started, so that neither starts
// later, at a moment of Qt's choosing, without it.
bool StartSessionBusAndFontsWithRoom();

// Whether there is room to show and paint the window.
bool RoomToShowTheWindow();
