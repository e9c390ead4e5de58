// The application object over Qt. On this platform the taskbar shows the
// window's own title, so the application title is the main form's title.
#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>

#include "app/application.h"

class TQtApplication final : public QObject, public TApplication {
  Q_OBJECT

 public:
  // Needs the QApplication to exist already.
  TQtApplication();

  // The form whose title is the application title and which BringToFront and
  // Handle refer to. The title set so far is applied to it.
  void SetMainForm(QWidget* form);
  QWidget* MainForm() const { return mainForm_; }

  // Shows the main form and runs the message loop until it is closed; the
  // loop's exit code.
  int Run();

  sysinfo::String Title() const override { return title_; }
  void SetTitle(const sysinfo::String& title) override;
  bool Active() const override { return active_; }
  void BringToFront() override;
  WindowHandle Handle() const override;
  void FlashWindow(WindowHandle window, bool invert) override;
  void ProcessMessages() override;

 private:
  QPointer<QWidget> mainForm_;
  sysinfo::String title_;
  // The application counts as active from the start, before the window
  // system has reported anything; Qt's own state starts as inactive.
  bool active_ = true;
};
