// Runs the GUI tests inside one QApplication on Qt's offscreen platform, with
// the monitor's settings in a private folder that is removed at the end.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLocale>
#include <QTemporaryDir>

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  // Listing the tests needs no Qt, and whatever Qt says on starting would
  // end up in the list.
  if (::testing::GTEST_FLAG(list_tests)) return RUN_ALL_TESTS();
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  // Settings are read from and written to the desktop's usual place, which
  // the tests keep to a folder of their own (mode 0700) instead of the user's.
  const QTemporaryDir settings;
  if (!settings.isValid()) return 1;
  qputenv("XDG_CONFIG_HOME", settings.path().toLocal8Bit());
  QLocale::setDefault(QLocale::c());
  QApplication application(argc, argv);
  return RUN_ALL_TESTS();
}
