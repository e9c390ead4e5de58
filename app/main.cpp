// Program entry: the application, the monitor window, its title and the
// message loop.
#include <QApplication>
#include <QIcon>
#include <cstdlib>
#include <exception>
#include <memory>
#include <optional>
#include <string>

#include "app/display_check.h"
#include "app/environment_check.h"
#include "app/failure_report.h"
#include "app/form1.h"
#include "app/memory_margin.h"
#include "app/qt_application.h"

namespace {

// What Qt is given as the command line: the program's name alone, so that
// none of Qt's own options (-qwindowtitle, -style, -reverse, -platform, ...)
// can change the window. QApplication keeps references to both, so they
// live as long as the process.
int qtArgumentCount = 1;
char qtProgramName[] = "velmar";
char* qtArguments[] = {qtProgramName, nullptr};

int RunMonitor() {
  if (const std::optional<std::string> missing = MissingDisplay()) {
    ReportFailure(missing->c_str());
    return 1;
  }
  // Qt's start reads the X authority, locale and zone files the environment
  // names, and the user database, without a bound: none of them may be a
  // FIFO or a device.
  if (const std::optional<std::string> unusable = UnusableAuthority()) {
    ReportFailure(unusable->c_str());
    return 1;
  }
  if (const std::optional<std::string> unanswered = UnansweredUserDatabase()) {
    ReportFailure(unanswered->c_str());
    return 1;
  }
  UseOnlyRegularLibraryFiles();
  // Qt's own event loop rather than GLib's: GLib ends the process when an
  // allocation of its own fails, in whichever thread it runs (the session
  // bus's too), where Qt's loop reports the failure.
  ::setenv("QT_NO_GLIB", "1", 0);
  std::optional<DisplayOpenGuard> guard(std::in_place, kProgramName);
  QApplication qt(qtArgumentCount, qtArguments);
  guard.reset();
  EndWhenQtRunsOutOfMemory(kProgramName);
  // The session bus's thread (which the accessibility bridge would start
  // while the form is built) and the fonts, where there is room for them.
  if (!StartSessionBusAndFontsWithRoom()) {
    ReportFailure("out of memory");
    return 1;
  }
  QApplication::setWindowIcon(QIcon(":/velmar.svg"));

  TQtApplication application;
  ::Application = &application;
  // Creating the form takes a second or more: the component takes its
  // snapshot of the machine and the form calibrates the threshold.
  const auto form = std::make_unique<TForm1>();
  application.SetMainForm(form.get());
  application.SetTitle("Velmar");
  if (!RoomToShowTheWindow()) {
    ReportFailure("out of memory");
    return 1;
  }
  const int status = application.Run();
  ::Application = nullptr;
  return status;
}

// The handler for an exception nothing catches is in force before any
// library's start-up code runs, not only from main on: Qt's own start-up
// throws std::bad_alloc when memory runs out, and that ends the monitor
// with its one line too, not with an abort. The executable's pre-init
// functions run before the libraries' initialisers.
void EndUncaughtFromTheStart(int, char**, char**) { std::set_terminate(EndOnUncaughtException); }
[[gnu::used, gnu::section(".preinit_array")]] void (*const kEndUncaughtFromTheStart)(int, char**, char**) =
    EndUncaughtFromTheStart;

}  // namespace

// The monitor takes no command line: whatever arguments it is given are
// ignored. Qt's environment variables still apply. A failure anywhere,
// running out of memory included, ends it with one line and status 1.
int main() {
  std::set_terminate(EndOnUncaughtException);
  try {
    return RunMonitor();
  } catch (...) {
    ::Application = nullptr;
    ReportException(std::current_exception());
    return 1;
  }
}
