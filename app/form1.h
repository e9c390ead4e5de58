// The monitor window: the clock read-out, the alarm threshold and the
// system-information component that measures the clock.
//
// The controls and the stored values of the non-visual parts are described in
// form1.ui. Creating the form builds, in this order, Label1, Label2, Label3,
// SpinEdit1, the component i and Timer1, applies the stored values of i, then
// puts in force the reading the monitor shows (reading_choice.h) with its
// context menu, and then runs FormCreate.
#pragma once

#include <QWidget>
#include <memory>

#include "app/alarm_notifier.h"
#include "app/reading_choice.h"

#include "sysinfo/brisel_sys_info.h"
#include "sysinfo/component.h"
#include "sysinfo/types.h"
#include "ui_form1.h"

class QTimer;

class TForm1 : public QWidget, public Ui::TForm1 {
  Q_OBJECT

 public:
  explicit TForm1(QWidget* parent = nullptr);
  ~TForm1() override;

  // What the form owns that is not a widget; destroying the form destroys it.
  sysinfo::TComponent& Owned() { return owned_; }

  sysinfo::TBriselSysInfo* i = nullptr;
  QTimer* Timer1 = nullptr;

  // Beside the controls: which measurement the readings come from, and the
  // alarm's desktop notification.
  TReadingChoice* ReadingChoice = nullptr;
  std::unique_ptr<TAlarmNotifier> Notifier;

  // The window's height as the program sets it. The title bar and border
  // belong to the window manager and are drawn around it; it cannot tell
  // their size before the window is first shown, so they are left out.
  int Height() const;
  // A height below the smallest the window system keeps is raised to it:
  // 0 leaves just the title bar (and a one-pixel strip of the window).
  void SetHeight(int height);

  // The smallest height a shown window keeps: at 0 Qt would unmap it.
  static constexpr int kSmallestHeight = 1;

  // Event handlers (monitor_handlers.cpp).
  void FormCreate(QObject* sender);
  void Label1Click(QObject* sender);
  void Timer1Timer(QObject* sender);

 private:
  // Everything the constructor does after the form object exists.
  void Build();
  void ApplyStoredValues();
  void ApplyTimerSettings();

  sysinfo::TComponent owned_{nullptr};
};

// The main form; assigned as soon as the form object exists, before any of
// its controls is created.
extern TForm1* Form1;

// The outer height recorded at calibration, to which the active look returns.
extern sysinfo::Integer SavedHeight;
// The threshold the last calibration proposed, in MHz.
extern sysinfo::Integer AlarmThreshold;
