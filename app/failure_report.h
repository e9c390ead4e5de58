// Failures that end the monitor: one line on standard error, "velmar: " and
// what went wrong, and status 1. Running out of memory reads "out of
// memory". Nothing here allocates, as the failure may be that memory ran out.
#pragma once

#include <exception>

inline constexpr char kProgramName[] = "velmar";

// Writes "velmar: `what`" as one line.
void ReportFailure(const char* what);

// Writes the failure that `error` carries as one line.
void ReportException(std::exception_ptr error);

// The handler for std::set_terminate: an exception that meets code it cannot
// pass through (Qt's own, built without exceptions, or a handler that ends
// the program on purpose) ends the program with the same line and status as
// one that reaches main, rather than with an abort.
[[noreturn]] void EndOnUncaughtException();
