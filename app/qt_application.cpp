#include "app/qt_application.h"

#include <QApplication>
#include <QCoreApplication>
#include <QGuiApplication>

TQtApplication::TQtApplication() {
  // Qt reports the application active while one of its windows has the focus
  // and inactive when another application's window takes it.
  connect(qApp, &QGuiApplication::applicationStateChanged, this,
          [this](Qt::ApplicationState state) { active_ = state == Qt::ApplicationActive; });
}

void TQtApplication::SetMainForm(QWidget* form) {
  mainForm_ = form;
  if (form != nullptr && !title_.empty()) form->setWindowTitle(QString::fromLocal8Bit(title_));
}

int TQtApplication::Run() {
  if (QWidget* const form = mainForm_.data()) form->show();
  return QApplication::exec();
}

void TQtApplication::SetTitle(const sysinfo::String& title) {
  title_ = title;
  // No application display name is ever set, so Qt shows the title as it is
  // and appends nothing to it.
  if (QWidget* const form = mainForm_.data()) form->setWindowTitle(QString::fromLocal8Bit(title_));
}

void TQtApplication::BringToFront() {
  QWidget* const form = mainForm_.data();
  if (form == nullptr || !form->isVisible() || !form->isEnabled()) return;
  form->raise();
  // The window manager may refuse to hand over the focus; it then marks the
  // window as asking for attention instead.
  form->activateWindow();
}

WindowHandle TQtApplication::Handle() const {
  QWidget* const form = mainForm_.data();
  return form == nullptr ? 0 : static_cast<WindowHandle>(form->winId());
}

void TQtApplication::FlashWindow(WindowHandle window, bool invert) {
  QWidget* target = QWidget::find(static_cast<WId>(window));
  // Once inverted, the window keeps asking for attention until it is
  // activated; Qt has no call that takes the request back.
  if (target != nullptr && invert) QApplication::alert(target, 0);
}

void TQtApplication::ProcessMessages() { QCoreApplication::processEvents(QEventLoop::AllEvents); }
