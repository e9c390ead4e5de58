// Program entry: the application, the monitor window, its title and the
// message loop.
#include <QApplication>
#include <QIcon>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <memory>
#include <new>
#include <optional>

#include "app/display_check.h"
#include "app/form1.h"
#include "app/qt_application.h"

namespace {

constexpr const char* kProgram = "velmar";

// What Qt is given as the command line: the program's name alone, so that
// none of Qt's own options (-qwindowtitle, -style, -reverse, -platform, ...)
// can change the window. QApplication keeps references to both, so they
// live as long as the process.
int qtArgumentCount = 1;
char qtProgramName[] = "velmar";
char* qtArguments[] = {qtProgramName, nullptr};

// One line on standard error for a failure that ends the program. Written
// with no allocation, as it may report that memory ran out.
void ReportFailure(const char* what) {
  std::fputs(kProgram, stderr);
  std::fputs(": ", stderr);
  std::fputs(what, stderr);
  std::fputs("\n", stderr);
  std::fflush(stderr);
}

// The failure that `error` carries, in one line.
void ReportException(std::exception_ptr error) {
  try {
    std::rethrow_exception(error);
  } catch (const std::bad_alloc&) {
    ReportFailure("out of memory");
  } catch (const std::exception& failure) {
    ReportFailure(failure.what());
  } catch (...) {
    ReportFailure("unexpected failure");
  }
}

// An exception that meets code it cannot pass through (Qt's own, built
// without exceptions) ends the program here, with the same line and status
// as one that reaches main, rather than with an abort.
[[noreturn]] void EndOnUncaughtException() {
  if (const std::exception_ptr error = std::current_exception()) {
    ReportException(error);
  } else {
    ReportFailure("unexpected failure");
  }
  std::_Exit(EXIT_FAILURE);
}

int RunMonitor() {
  if (const std::optional<std::string> missing = MissingDisplay()) {
    ReportFailure(missing->c_str());
    return 1;
  }
  std::optional<DisplayOpenGuard> guard(std::in_place, kProgram);
  QApplication qt(qtArgumentCount, qtArguments);
  guard.reset();
  QApplication::setWindowIcon(QIcon(":/velmar.svg"));

  TQtApplication application;
  ::Application = &application;
  // Creating the form takes a second or more: the component takes its
  // snapshot of the machine and the form calibrates the threshold.
  const auto form = std::make_unique<TForm1>();
  application.SetMainForm(form.get());
  application.SetTitle("Velmar");
  const int status = application.Run();
  ::Application = nullptr;
  return status;
}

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
