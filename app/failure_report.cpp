/*
 * Reduces an exception to one line on standard error, for main's catch and the terminate handler
 * alike.
 */
#include "app/failure_report.h"

#include <cstdio>
#include <cstdlib>
#include <new>

void ReportFailure(const char* what) {
  std::fputs(kProgramName, stderr);
  std::fputs(": ", stderr);
  std::fputs(what, stderr);
  std::fputs("\n", stderr);
  std::fflush(stderr);
}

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

void EndOnUncaughtException() {
  // Terminate can be called with no exception in flight, and a null pointer must not be rethrown.
  if (const std::exception_ptr error = std::current_exception()) {
    ReportException(error);
  } else {
    ReportFailure("unexpected failure");
  }
  std::_Exit(EXIT_FAILURE);
}
