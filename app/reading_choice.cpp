#include "app/reading_choice.h"

#include "app/kernel_clock.h"
#include "app/reading.h"

#include <QAction>
#include <QEvent>
#include <QWidget>
#include <algorithm>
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

// Describes the window afresh just before its tooltip shows, so that the
// system's figures in it are those of the moment. A tooltip asked for over
// a control without one of its own reaches the window too.
class TToolTipRefresh final : public QObject {
 public:
  TToolTipRefresh(QWidget& window, const TReadingChoice& choice)
      : QObject(&window), window_(window), choice_(choice) {}

  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == &window_ && event->type() == QEvent::ToolTip) window_.setToolTip(choice_.Description());
    return false;
  }

 private:
  QWidget& window_;
  const TReadingChoice& choice_;
};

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
                                                                 : TReadingKind::CounterRate)),
      processor_(info.ProcessorForReadings()) {}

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

sysinfo::TCoreClockReading TReadingChoice::ReadCoreClock() {
  if (!processor_) return info_.ReadCoreClock();
  sysinfo::TCoreClockReading reading = info_.ReadCoreClockOf(*processor_);
  // Taken away: to another of the process's, at most once for each.
  for (int tries = 0; reading.State == sysinfo::TCoreClockState::ProcessorUnavailable && tries < 32; ++tries) {
    const std::optional<platform::DWORD> other = info_.ProcessorForReadings(*processor_);
    if (!other) return info_.ReadCoreClock();
    lostProcessor_ = *processor_;
    processor_ = *other;
    emit changed();
    reading = info_.ReadCoreClockOf(*processor_);
  }
  return reading;
}

TMonitorReading TReadingChoice::Measure() {
  if (kind_ == TReadingKind::CounterRate) return {info_.cpuSpeed(), true};
  const sysinfo::TCoreClockReading core = ReadCoreClock();
  const bool unavailable = core.State == sysinfo::TCoreClockState::Unmeasurable ||
                           core.State == sysinfo::TCoreClockState::ProcessorUnavailable ||
                           (core.State == sysinfo::TCoreClockState::Settled && !(std::isfinite(core.MHz) && core.MHz > 0));
  if (unavailable != coreClockUnavailable_) {
    coreClockUnavailable_ = unavailable;
    emit changed();
  }
  if (unavailable) return {info_.cpuSpeed(), true};
  switch (core.State) {
    case sysinfo::TCoreClockState::Settled:
      lastCoreClock_ = core.MHz;
      return {core.MHz, true};
    case sysinfo::TCoreClockState::Rising:
      return {core.MHz, false};
    default:
      return {lastCoreClock_, false};
  }
}

sysinfo::Integer TReadingChoice::ProposedThreshold(sysinfo::Integer designRule) const {
  if (kind_ != TReadingKind::CoreClock || !info_.CounterRunsAtConstantRate()) return designRule;
  // The snapshot's one-second calibration counted the counter's ticks.
  const sysinfo::Extended counterMHz = static_cast<sysinfo::Extended>(info_.CycleSpan().Difference) / 1e6L;
  if (!(counterMHz > 0)) return designRule;
  return std::min(designRule, RoundReading(counterMHz * 0.95L));
}

QString TReadingChoice::Description() const {
  if (kind_ == TReadingKind::CoreClock && coreClockUnavailable_)
    return "Reading: Core clock, which cannot be measured here: the counter rate is shown";
  if (kind_ == TReadingKind::CoreClock && processor_) {
    QString text = QString("Reading: Core clock of processor %1").arg(*processor_);
    if (lostProcessor_) text += QString(" (processor %1 was taken away)").arg(*lostProcessor_);
    // The system's own figures for that processor, read now, where it has
    // them.
    if (const QString kernel = KernelClockLine(*processor_); !kernel.isEmpty()) text += "\n" + kernel;
    return text;
  }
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
  window.installEventFilter(new TToolTipRefresh(window, choice));
  describe();
}
