#include "app/display_check.h"

#include <QString>
#include <QtGlobal>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

const char* guardedProgram = nullptr;
QtMessageHandler previousHandler = nullptr;
// What the messages before the fatal one said: that memory ran out (the
// platform plugins could not be mapped), that the display refused the
// connection, or that the platform plugin was found but could not be loaded,
// which without a refused connection means the display was never tried.
bool memoryRanOut = false;
bool connectionRefused = false;
bool pluginUnloadable = false;

void ReportUnopenedDisplay(QtMsgType type, const QMessageLogContext&, const QString& message) {
  // Warnings before the fatal one only say the same at length, unless they
  // give the system's reason for running out of memory.
  if (type != QtFatalMsg) {
    if (message.contains(QString::fromLocal8Bit(std::strerror(ENOMEM)))) memoryRanOut = true;
    if (message.contains("could not connect to display")) connectionRefused = true;
    if (message.contains("even though it was found")) pluginUnloadable = true;
    return;
  }
  if (memoryRanOut) {
    std::fprintf(stderr, "%s: out of memory\n", guardedProgram);
  } else if (pluginUnloadable && !connectionRefused) {
    std::fprintf(stderr, "%s: cannot load the window system's plugin\n", guardedProgram);
  } else if (const char* display = std::getenv("DISPLAY"); display == nullptr || *display == '\0') {
    std::fprintf(stderr, "%s: cannot open the window system\n", guardedProgram);
  } else {
    std::fprintf(stderr, "%s: cannot open the display \"%s\"\n", guardedProgram, display);
  }
  std::fflush(stderr);
  std::_Exit(EXIT_FAILURE);
}

const char* memoryProgram = nullptr;
QtMessageHandler beforeMemoryCheck = nullptr;

// Whether a message of Qt's says that memory ran out: in its own words, or
// with the system's reason for a mapping that failed.
bool SaysMemoryRanOut(const QString& message) {
  return message.contains("out of memory") || message.contains(QString::fromLocal8Bit(std::strerror(ENOMEM)));
}

void EndOnQtOutOfMemory(QtMsgType type, const QMessageLogContext& context, const QString& message) {
  if (type != QtDebugMsg && type != QtInfoMsg && SaysMemoryRanOut(message)) {
    std::fprintf(stderr, "%s: out of memory\n", memoryProgram);
    std::fflush(stderr);
    std::_Exit(EXIT_FAILURE);
  }
  if (beforeMemoryCheck != nullptr) beforeMemoryCheck(type, context, message);
}

}  // namespace

void EndWhenQtRunsOutOfMemory(const char* program) {
  memoryProgram = program;
  beforeMemoryCheck = qInstallMessageHandler(EndOnQtOutOfMemory);
}

DisplayOpenGuard::DisplayOpenGuard(const char* program) {
  guardedProgram = program;
  previousHandler = qInstallMessageHandler(ReportUnopenedDisplay);
}

DisplayOpenGuard::~DisplayOpenGuard() { qInstallMessageHandler(previousHandler); }
