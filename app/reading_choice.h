// Which measurement the monitor's readings come from, kept between runs.
//
// The counter rate is cpuSpeed: the time-stamp counter's cycles over a 50 ms
// sleep. Where that counter runs at a constant rate, as on almost every x86
// processor of the last fifteen years, it shows the counter's fixed rate
// whatever the cores do; there the core clock, the rate the calling
// processor's core reaches while it runs a chain of dependent instructions,
// is what follows a drop of the clock. The monitor starts on the core clock
// where the counter runs at a constant rate and on the counter rate where the
// counter follows the clock, unless the user chose one on an earlier run.
#pragma once

#include <QObject>
#include <QSettings>
#include <QString>
#include <optional>

#include "sysinfo/brisel_sys_info.h"
#include "sysinfo/types.h"

class QWidget;

enum class TReadingKind { CoreClock, CounterRate };

// "Core clock" or "Counter rate", as the context menu names them.
QString ReadingName(TReadingKind kind);

// Where the choice is kept: the user's settings of this program, in the
// desktop's usual place ($XDG_CONFIG_HOME/velmar/velmar.conf), under this key.
QSettings MonitorSettings();
inline constexpr char kReadingSettingsKey[] = "reading";

// One reading of the reading in force, and whether it may raise the alarm:
// a core-clock reading still rising, or one that could not be taken now,
// tells nothing of a slow core.
struct TMonitorReading {
  sysinfo::Extended MHz = 0;
  bool MayAlarm = true;
};

class TReadingChoice final : public QObject {
  Q_OBJECT

 public:
  // The choice kept from an earlier run; where none is kept, or the kept one
  // is not a reading, the one that suits this processor. The core clock is
  // read on one processor, chosen now among the process's.
  TReadingChoice(const sysinfo::TBriselSysInfo& info, QObject* parent);

  TReadingKind Kind() const { return kind_; }
  // Puts `kind` in force from the next reading on and keeps it for later runs.
  void Choose(TReadingKind kind);

  // One fresh measurement of the reading in force. Where the core clock
  // cannot be measured at all (the measurement gives no positive rate), that
  // reading is the counter rate. One that is rising gives the clock reached
  // so far, one not measurable now the last figure it gave; neither may
  // raise the alarm. Where the system took the processor away, the reading
  // moves to another of the process's.
  TMonitorReading Measure();

  // The threshold calibration proposes from `designRule`, the proposal made
  // over three readings: on the core clock, where the counter runs at a
  // constant rate, no higher than that rate less 5 %. The counter then ticks
  // at the processor's rated clock; a core below it under load is
  // throttled, one between it and its boost clock is not.
  sysinfo::Integer ProposedThreshold(sysinfo::Integer designRule) const;

  // What the window's tooltip says: the reading in force, and for the core
  // clock the processor it is read on, with a second line of the system's
  // own clock figures for that processor where it has them (kernel_clock.h).
  QString Description() const;

 signals:
  // The reading in force, whether the core clock could be measured, or the
  // processor it is read on changed.
  void changed();

 private:
  sysinfo::TCoreClockReading ReadCoreClock();

  const sysinfo::TBriselSysInfo& info_;
  TReadingKind kind_;
  bool coreClockUnavailable_ = false;
  // The processor the core clock is read on, and the one it was read on
  // before the system took that away.
  std::optional<platform::DWORD> processor_;
  std::optional<platform::DWORD> lostProcessor_;
  sysinfo::Extended lastCoreClock_ = 0;
};

// Gives `window` a context menu with both readings, the one in force checked,
// and a tooltip naming it; both follow the choice, and the tooltip is
// described afresh each time it shows.
void AttachReadingMenu(QWidget& window, TReadingChoice& choice);
