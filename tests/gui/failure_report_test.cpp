// Failures that end the monitor: running out of memory in a handler ends the
// program instead of being swallowed with the handler's other failures, and
// whatever ends it through std::terminate says so in one line, with status 1.
#include <gtest/gtest.h>

#include <exception>
#include <new>
#include <ostream>
#include <stdexcept>
#include <string>

#include "app/failure_report.h"
#include "app/handler_boundary.h"

namespace {

TEST(HandlerBoundaryTest, AHandlersFailureEndsTheHandlerOnly) {
  bool after = false;
  RunHandler([] { throw std::overflow_error("Integer overflow"); });
  RunHandler([&] { after = true; });
  EXPECT_TRUE(after);
}

// Runs `f` where no exception may leave, as Qt's event loop does for the
// handlers it calls.
void RunWithoutExceptions(void (*f)()) noexcept { f(); }
void ThrowRuntimeError() { throw std::runtime_error("no way through"); }

struct EndingCase {
  const char* name;
  void (*fail)();
  const char* line;  // the last line the program writes
  friend std::ostream& operator<<(std::ostream& out, const EndingCase& c) { return out << c.name; }
};

class FailureEndingTest : public ::testing::TestWithParam<EndingCase> {};

TEST_P(FailureEndingTest, EndsTheProgramWithOneLineAndStatusOne) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        std::set_terminate(EndOnUncaughtException);
        GetParam().fail();
      },
      // The test program's own start may have written lines before it.
      ::testing::ExitedWithCode(1), std::string("(^|\n)") + GetParam().line + "\n$");
}

INSTANTIATE_TEST_SUITE_P(
    Failures, FailureEndingTest,
    ::testing::Values(EndingCase{"OutOfMemoryInAHandler", [] { RunHandler([] { throw std::bad_alloc(); }); },
                                 "velmar: out of memory"},
                      EndingCase{"AnExceptionThroughCodeThatCannotPassIt",
                                 [] { RunWithoutExceptions(ThrowRuntimeError); },
                                 "velmar: no way through"},
                      EndingCase{"TerminateWithoutAnException", [] { std::terminate(); },
                                 "velmar: unexpected failure"}),
    [](const ::testing::TestParamInfo<EndingCase>& c) { return std::string(c.param.name); });

}  // namespace
