// The alarm as a desktop notification, beside bringing the window to the
// front and flashing it: one notification when a reading first falls below
// the threshold, none while readings stay below, and a new one once a reading
// has recovered and falls again. Compositors that refuse to bring a window
// to the front (Wayland's) still show it.
#pragma once

#include <QString>
#include <functional>

#include "sysinfo/types.h"

// What a notification says.
struct TAlarmNotice {
  QString summary;
  QString body;
};

class TAlarmNotifier {
 public:
  using Sender = std::function<void(const TAlarmNotice&)>;

  // Sends through `send`; by default to the desktop's notification server.
  explicit TAlarmNotifier(Sender send);

  // Called at every check with the reading compared and the threshold in
  // force; `readingName` names the reading ("Core clock", "Counter rate").
  void Compared(sysinfo::Integer reading, sysinfo::Integer threshold, const QString& readingName);

 private:
  Sender send_;
  bool below_ = false;
};

// Sends `notice` to org.freedesktop.Notifications on the session bus without
// waiting for the server's answer. Without a session bus, or without a notification
// server on it, nothing is shown and nothing is reported.
void SendDesktopNotification(const TAlarmNotice& notice);
