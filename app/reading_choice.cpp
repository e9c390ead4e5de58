#include "app/reading_choice.h"

#include <QAction>
#include <QWidget>
#include <cmath>
#include <optional>

namespace {

// The kept values: the reading's name in lower case.
constexpr char kCoreClockValue[] = "core clock";
constexpr char kCounterRateValue[] = "counter rate";

std::optional<TReadingKind> KeptKind() {
  const QString kept = MonitorSettings().value(kReadingSettingsKey).toString();
  if (kept == kCoreClockValue) return TReadingKind::CoreClock;
  if (kept == kCounterRateValue) return TReadingKind::CounterRate;
  return std::nullopt;
}

}  // namespace

QSettings MonitorSettings() { return QSettings(QSettings::NativeFormat, QSettings::UserScope, "velmar", "velmar"); }

// Literals, so that naming the reading at every tick allocates nothing.
QString ReadingName(TReadingKind kind) {
  return kind == TReadingKind::CoreClock ? QStringLiteral("Core clock") : QStringLiteral("Counter rate");
}

TReadingChoice::TReadingChoice(const sysinfo::TBriselSysInfo& info, QObject* parent)
    : QObject(parent),
      info_(info),
      kind_(KeptKind().value_or(info.CounterRunsAtConstantRate() ? TReadingKind::CoreClock
                                                                 : TReadingKind::CounterRate)) {}

void TReadingChoice::Choose(TReadingKind kind) {
  QSettings settings = MonitorSettings();
  settings.setValue(kReadingSettingsKey, kind == TReadingKind::CoreClock ? kCoreClockValue : kCounterRateValue);
  // Written now: the program may be ended without a chance to write later.
  settings.sync();
  if (kind == kind_) return;
  kind_ = kind;
  coreClockUnavailable_ = false;
  emit changed();
}

sysinfo::Extended TReadingChoice::MeasureMHz() {
  if (kind_ == TReadingKind::CounterRate) return info_.cpuSpeed();
  const sysinfo::Extended core = info_.MeasureCoreClockMHz();
  const bool unavailable = !(std::isfinite(core) && core > 0);
  if (unavailable != coreClockUnavailable_) {
    coreClockUnavailable_ = unavailable;
    emit changed();
  }
  return unavailable ? info_.cpuSpeed() : core;
}

QString TReadingChoice::Description() const {
  if (kind_ == TReadingKind::CoreClock && coreClockUnavailable_)
    return "Reading: Core clock, which cannot be measured here: the counter rate is shown";
  return "Reading: " + ReadingName(kind_);
}

void AttachReadingMenu(QWidget& window, TReadingChoice& choice) {
  // Two check items rather than a group of exclusive ones, so that the style
  // draws a check mark beside the reading in force; choosing either keeps
  // exactly one checked.
  for (const TReadingKind kind : {TReadingKind::CoreClock, TReadingKind::CounterRate}) {
    QAction* const action = new QAction(ReadingName(kind), &window);
    action->setCheckable(true);
    QObject::connect(action, &QAction::triggered, &choice, [&choice, kind] { choice.Choose(kind); });
    const auto follow = [action, &choice, kind] { action->setChecked(choice.Kind() == kind); };
    QObject::connect(action, &QAction::triggered, action, follow);
    QObject::connect(&choice, &TReadingChoice::changed, action, follow);
    follow();
    window.addAction(action);
  }
  // A right-click anywhere on the window but the spin field, which keeps its
  // own editing menu, shows the window's actions.
  window.setContextMenuPolicy(Qt::ActionsContextMenu);
  const auto describe = [&window, &choice] { window.setToolTip(choice.Description()); };
  QObject::connect(&choice, &TReadingChoice::changed, &window, describe);
  describe();
}
