// The monitor's behaviour: calibration at start and on a click of the
// read-out, and the periodic check with its compact look and its alarm.
//
// The handlers reach the window through Form1 and the taskbar, activation
// and message pump through Application, as the window may be re-entered
// from any of their message pumps.
#include <QString>
#include <string>

#include "app/application.h"
#include "app/form1.h"
#include "app/reading.h"

sysinfo::Integer SavedHeight = 0;
sysinfo::Integer AlarmThreshold = 0;

namespace {

using sysinfo::Integer;

constexpr const char* kActiveTitle = "Velmar";

// A fresh measurement of the clock rate, in whole MHz: of the reading in
// force, the core clock or the counter rate (cpuSpeed). A core-clock reading
// still rising, or not measurable now, may not raise the alarm; a
// counter-rate reading always may.
struct TReading {
  Integer Value;
  bool MayAlarm;
};
TReading Reading() {
  const TMonitorReading reading = Form1->ReadingChoice->Measure();
  return {RoundReading(reading.MHz), reading.MayAlarm};
}

// Samples the clock three times and proposes a threshold 10 MHz below the
// average for every full 100 MHz of it; on the core clock, no higher than
// the counter's constant rate less 5 %.
void Calibrate() {
  SavedHeight = Form1->Height();
  const Integer r1 = Reading().Value;
  Application->ProcessMessages();
  const Integer r2 = Reading().Value;
  Application->ProcessMessages();
  const Integer r3 = Reading().Value;
  Application->ProcessMessages();
  const Integer average = CheckedAdd(CheckedAdd(r1, r2), r3) / 3;
  AlarmThreshold = average - (average / 100) * 10;
  AlarmThreshold = Form1->ReadingChoice->ProposedThreshold(AlarmThreshold);
  Form1->SpinEdit1->setValue(AlarmThreshold);
}

}  // namespace

void TForm1::FormCreate(QObject*) { Calibrate(); }

void TForm1::Label1Click(QObject*) { Calibrate(); }

void TForm1::Timer1Timer(QObject*) {
  if (Application->Active()) {
    Form1->Label1->setText(QString::number(Reading().Value));
    Form1->SetHeight(SavedHeight);
    Application->SetTitle(kActiveTitle);
    Application->ProcessMessages();
  } else {
    // In the background the reading goes to the taskbar and the window
    // keeps only its title bar.
    Application->SetTitle("CPU " + std::to_string(Reading().Value) + " Mhz");
    Form1->SetHeight(0);
  }
  // The alarm compares a new measurement, not the one shown.
  const TReading compared = Reading();
  const Integer threshold = Form1->SpinEdit1->value();
  if (compared.MayAlarm && compared.Value < threshold) {
    Application->BringToFront();
    Application->FlashWindow(Application->Handle(), true);
  }
  // Beside the alarm: the read-out's alarm colour while readings are below
  // the threshold, and a desktop notification when such an episode begins.
  // A reading that may not alarm changes neither.
  if (compared.MayAlarm) {
    Form1->Label1->SetAlarmed(compared.Value < threshold);
    Form1->Notifier->Compared(compared.Value, threshold, ReadingName(Form1->ReadingChoice->Kind()));
  }
  Application->ProcessMessages();
}
