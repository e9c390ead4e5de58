// The alarm as a desktop notification, beside bringing the window to the
// front and flashing it: one notification when a reading first falls below
// the threshold, none while readings stay below, and a new one once a reading
// has recovered and falls again. Compositors that refuse to bring a window
// to the front (Wayland's) still show it.
#pragma once

#include <QObject>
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

  // Sends through `send`.
  explicit TAlarmNotifier(Sender send);

  // Called at every check with the reading compared and the threshold in
  // force; `readingName` names the reading ("Core clock", "Counter rate").
  void Compared(sysinfo::Integer reading, sysinfo::Integer threshold, const QString& readingName);

 private:
  Sender send_;
  bool below_ = false;
};

// Sends notices to org.freedesktop.Notifications on the session bus without
// waiting for the server's answer. Each replaces the one before it, so that
// an alarm's notice, which stays until dismissed, is on the screen once
// however many episodes there were. Without a session bus, or without a
// notification server on it, nothing is shown and nothing is reported.
class TDesktopNotifications final : public QObject {
  Q_OBJECT

 public:
  using QObject::QObject;

  void Send(const TAlarmNotice& notice);

 private:
  // The server's number for the last notice shown, 0 before its answer.
  uint shownId_ = 0;
};
