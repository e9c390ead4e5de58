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

class TReadingChoice final : public QObject {
  Q_OBJECT

 public:
  // The choice kept from an earlier run; where none is kept, or the kept one
  // is not a reading, the one that suits this processor.
  TReadingChoice(const sysinfo::TBriselSysInfo& info, QObject* parent);

  TReadingKind Kind() const { return kind_; }
  // Puts `kind` in force from the next reading on and keeps it for later runs.
  void Choose(TReadingKind kind);

  // One fresh measurement of the reading in force, in MHz. Where the core
  // clock cannot be measured (the measurement gives no positive rate), that
  // reading is the counter rate.
  sysinfo::Extended MeasureMHz();

  // What the window's tooltip says: the reading in force.
  QString Description() const;

 signals:
  // The reading in force, or whether the core clock could be measured,
  // changed.
  void changed();

 private:
  const sysinfo::TBriselSysInfo& info_;
  TReadingKind kind_;
  bool coreClockUnavailable_ = false;
};

// Gives `window` a context menu with both readings, the one in force checked,
// and a tooltip naming it; both follow the choice.
void AttachReadingMenu(QWidget& window, TReadingChoice& choice);
