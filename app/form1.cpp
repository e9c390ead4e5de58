#include "app/form1.h"

#include <QByteArray>
#include <QTimer>
#include <QVariant>
#include <algorithm>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/failure_report.h"
#include "app/handler_boundary.h"
#include "sysinfo/property_table.h"

TForm1* Form1 = nullptr;

namespace {

// Stored values of the component are dynamic properties of the form named
// after it: "i.dskSign" is the stored dskSign of i.
constexpr std::string_view kComponentPrefix = "i.";
constexpr const char* kTimerInterval = "Timer1.interval";
constexpr const char* kTimerEnabled = "Timer1.enabled";

// The form's window: a fixed single border with the system menu and the
// minimise button, no maximise button. The fixed size is in form1.ui.
constexpr Qt::WindowFlags kBorder = Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                                    Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint;

}  // namespace

TForm1::TForm1(QWidget* parent) : QWidget(parent, kBorder) {
  Form1 = this;
  // A form half built cannot be taken down: Qt's clean-up of its widgets may
  // fault where the failure was memory running out. A failure while the form
  // is built ends the program here, with its one line and status 1, before
  // anything is unwound.
  try {
    Build();
  } catch (...) {
    EndOnUncaughtException();
  }
}

void TForm1::Build() {
  // Label1 to SpinEdit1. Their fonts ask for "Times New Roman" by name; Qt
  // works in Unicode, so the fonts' East European character set has no
  // counterpart and the texts, all ASCII, need none.
  setupUi(this);
  // Resolves the fonts now, so the labels that size themselves to their
  // text do so before the window is first shown.
  ensurePolished();
  i = new sysinfo::TBriselSysInfo(&owned_);
  Timer1 = new QTimer(this);
  Timer1->setObjectName("Timer1");
  ApplyTimerSettings();
  ApplyStoredValues();
  ReadingChoice = new TReadingChoice(*i, this);
  AttachReadingMenu(*this, *ReadingChoice);
  Notifier = std::make_unique<TAlarmNotifier>(
      [notifications = new TDesktopNotifications(this)](const TAlarmNotice& notice) { notifications->Send(notice); });

  connect(Label1, &TLabel::clicked, this, [this] { RunHandler([this] { Label1Click(Label1); }); });
  // A tick can run inside another handler's message pump, the calibration's
  // included. Qt does not deliver a timer's tick while that timer's own
  // handler is still running, so a tick that falls due inside a tick is
  // skipped rather than nested; it matters only for a tick longer than the
  // 500 ms interval.
  connect(Timer1, &QTimer::timeout, this, [this] { RunHandler([this] { Timer1Timer(Timer1); }); });
  RunHandler([this] { FormCreate(this); });
}

TForm1::~TForm1() {
  if (Form1 == this) Form1 = nullptr;
}

int TForm1::Height() const { return height(); }

void TForm1::SetHeight(int height) { setFixedHeight(std::max(height, kSmallestHeight)); }

void TForm1::ApplyTimerSettings() {
  Timer1->setInterval(property(kTimerInterval).toInt());
  if (property(kTimerEnabled).toBool()) Timer1->start();
}

void TForm1::ApplyStoredValues() {
  // The stored values in the order the form description lists them, each
  // read as a value of its property's type.
  std::vector<std::pair<std::string, sysinfo::PropertyValue>> stored;
  for (const QByteArray& key : dynamicPropertyNames()) {
    const std::string keyText = key.toStdString();
    if (!keyText.starts_with(kComponentPrefix)) continue;
    const std::string name = keyText.substr(kComponentPrefix.size());
    const sysinfo::PublishedProperty* published = sysinfo::FindProperty(name);
    if (published == nullptr) throw sysinfo::EReadError("Property " + name + " does not exist");
    stored.emplace_back(name,
                        sysinfo::ParseStoredValue(published->type, property(key.constData()).toString().toStdString()));
  }
  // The table takes the names as views of the texts kept above.
  const std::vector<std::pair<std::string_view, sysinfo::PropertyValue>> values(stored.begin(), stored.end());
  sysinfo::LoadStoredValues(*i, values);
}
