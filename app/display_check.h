// A display that cannot be opened: one clear line and a failure status
// instead of Qt's abort.
#pragma once

// While alive, Qt's messages are held back, and a failure to open the
// window system (which Qt treats as fatal) prints `program`, a colon and one
// line naming the display, or saying "out of memory" where Qt could not map
// its platform plugins for want of memory, or that the plugin could not be
// loaded where it was found but never reached the display, then ends the
// process with status 1.
class DisplayOpenGuard {
 public:
  explicit DisplayOpenGuard(const char* program);
  ~DisplayOpenGuard();
  DisplayOpenGuard(const DisplayOpenGuard&) = delete;
  DisplayOpenGuard& operator=(const DisplayOpenGuard&) = delete;
};

// From now on, for the life of the process: a message of Qt's that says it
// ran out of memory ("QImage: out of memory, returning null image" where the
// window's backing store cannot be had, or a mapping that failed with the
// system's reason for it) ends the process with "`program`: out of memory"
// and status 1. Qt goes on after such a failure with a null image and
// painters that cannot paint, and a line edit's cursor drawn with one
// faults. Every other message goes where it went before.
void EndWhenQtRunsOutOfMemory(const char* program);

