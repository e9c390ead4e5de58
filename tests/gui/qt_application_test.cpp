// The application object over Qt: title, active state, bringing the main
// form forward, its handle and the message pump.
#include "app/qt_application.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <QTimer>
#include <QWidget>

namespace {

class QtApplicationTest : public ::testing::Test {
 protected:
  TQtApplication application;
  QWidget form;
  QWidget other;
};

TEST_F(QtApplicationTest, TheTitleIsTheMainFormsTitleWhenEverItWasSet) {
  application.SetTitle("Velmar");
  application.SetMainForm(&form);
  EXPECT_EQ(form.windowTitle(), "Velmar");
  application.SetTitle("CPU 451 Mhz");
  EXPECT_EQ(form.windowTitle(), "CPU 451 Mhz");
  EXPECT_EQ(application.Title(), "CPU 451 Mhz");
  EXPECT_TRUE(QGuiApplication::applicationDisplayName() == QCoreApplication::applicationName() ||
              QGuiApplication::applicationDisplayName().isEmpty())
      << "no display name is set that Qt would append to the title";
}

TEST_F(QtApplicationTest, ActiveFromTheStartAndThenAsTheSystemReports) {
  EXPECT_TRUE(application.Active());
  emit qApp->applicationStateChanged(Qt::ApplicationInactive);
  EXPECT_FALSE(application.Active());
  emit qApp->applicationStateChanged(Qt::ApplicationActive);
  EXPECT_TRUE(application.Active());
}

TEST_F(QtApplicationTest, BringToFrontActivatesOnlyAVisibleEnabledMainForm) {
  application.BringToFront();  // no main form: nothing happens
  application.SetMainForm(&form);
  application.BringToFront();
  EXPECT_FALSE(form.isVisible()) << "a hidden form stays hidden";

  form.show();
  other.show();
  other.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
  form.setEnabled(false);
  application.BringToFront();
  QTest::qWait(50);
  EXPECT_TRUE(other.isActiveWindow()) << "a disabled form is left behind";

  form.setEnabled(true);
  application.BringToFront();
  EXPECT_TRUE(QTest::qWaitForWindowActive(&form));
}

TEST_F(QtApplicationTest, HandleIsTheMainFormsWindow) {
  EXPECT_EQ(application.Handle(), 0u);
  application.SetMainForm(&form);
  EXPECT_EQ(application.Handle(), static_cast<WindowHandle>(form.winId()));
  // What the window manager makes of a flash is seen only on an X server
  // (qt_application_x11_test.cpp); here it must merely do no harm.
  application.FlashWindow(application.Handle(), true);
}

TEST_F(QtApplicationTest, ProcessMessagesHandlesWhatIsPendingAndReturns) {
  bool handled = false;
  QTimer::singleShot(0, [&] { handled = true; });
  application.ProcessMessages();
  EXPECT_TRUE(handled);
}

}  // namespace
