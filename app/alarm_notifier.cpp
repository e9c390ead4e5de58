/*
 * Turns periodic comparisons into desktop notices sent over D-Bus. The notifier remembers whether
 * the last reading was below the threshold and calls its sender only on the way down. The sending
 * side posts asynchronously and keeps the reply's number for the next call.
 */
#include "app/alarm_notifier.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QStringList>
#include <QVariantMap>
#include <utility>

TAlarmNotifier::TAlarmNotifier(Sender send) : send_(std::move(send)) {}

void TAlarmNotifier::Compared(sysinfo::Integer reading, sysinfo::Integer threshold, const QString& readingName) {
  const bool below = reading < threshold;
  // With a threshold of 2700, the readings 2800, 2650, 2600, 2700, 2690 send at 2650 and 2690, as
  // equality counts as recovered.
  if (below && !below_) {
    send_({"Velmar: the clock is below the threshold", QString("%1 %2 MHz, below the threshold of %3 MHz")
                                                          .arg(readingName)
                                                          .arg(reading)
                                                          .arg(threshold)});
  }
  // Set after sending, so that if the sender throws, the next low reading tries again.
  below_ = below;
}

void TDesktopNotifications::Send(const TAlarmNotice& notice) {
  QDBusConnection bus = QDBusConnection::sessionBus();
  if (!bus.isConnected()) return;
  QDBusMessage call = QDBusMessage::createMethodCall("org.freedesktop.Notifications", "/org/freedesktop/Notifications",
                                                     "org.freedesktop.Notifications", "Notify");
  // The desktop entry names the program and its icon; a critical notice
  // stays until the user dismisses it, as the alarm is meant to be seen.
  const QVariantMap hints{{"desktop-entry", QString("velmar")}, {"urgency", QVariant::fromValue<uchar>(2)}};
  // A shownId_ of 0 asks for a new notification; -1 leaves the expiry to the server.
  call << QString("Velmar") << shownId_ << QString("velmar") << notice.summary << notice.body << QStringList() << hints
       << -1;
  auto* const answer = new QDBusPendingCallWatcher(bus.asyncCall(call), this);
  connect(answer, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* finished) {
    const QDBusPendingReply<uint> reply = *finished;
    if (reply.isValid()) shownId_ = reply.value();
    finished->deleteLater();
  });
}
