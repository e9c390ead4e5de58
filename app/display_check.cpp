#include "app/display_check.h"

#include <QtGlobal>
#include <cstdio>
#include <cstdlib>

namespace {

const char* guardedProgram = nullptr;
QtMessageHandler previousHandler = nullptr;

bool Unset(const char* name) {
  const char* value = std::getenv(name);
  return value == nullptr || *value == '\0';
}

void ReportUnopenedDisplay(QtMsgType type, const QMessageLogContext&, const QString&) {
  // Warnings before the fatal one only say the same at length.
  if (type != QtFatalMsg) return;
  if (Unset("DISPLAY")) {
    std::fprintf(stderr, "%s: cannot open the window system\n", guardedProgram);
  } else {
    std::fprintf(stderr, "%s: cannot open the display \"%s\"\n", guardedProgram, std::getenv("DISPLAY"));
  }
  std::fflush(stderr);
  std::_Exit(EXIT_FAILURE);
}

}  // namespace

std::optional<std::string> MissingDisplay() {
  if (!Unset("QT_QPA_PLATFORM")) return std::nullopt;
  if (!Unset("DISPLAY") || !Unset("WAYLAND_DISPLAY")) return std::nullopt;
  return "no display to open (DISPLAY is not set); start it in a desktop session, or under xvfb-run";
}

DisplayOpenGuard::DisplayOpenGuard(const char* program) {
  guardedProgram = program;
  previousHandler = qInstallMessageHandler(ReportUnopenedDisplay);
}

DisplayOpenGuard::~DisplayOpenGuard() { qInstallMessageHandler(previousHandler); }
