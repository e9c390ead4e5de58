// Calls into a library that may never return: an answer within the limit is
// kept, a call still waiting at the limit is abandoned in time, and the
// library is not asked again once it failed to answer.
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <memory>

#include "platform/host/facts/library_deadline.h"

namespace {

using platform::host::BlockingLibrary;
using platform::host::BoundedCall;
using namespace std::chrono_literals;

TEST(LibraryDeadline, AnAnswerWithinTheLimitIsKept) {
  BlockingLibrary library("a library that answers");
  for (int round = 0; round < 3; ++round) EXPECT_EQ(BoundedCall<int>(library, [] { return 42; }), 42);
  EXPECT_FALSE(library.stuck());
}

// A read of a pipe whose writer never writes, until the test lets it go.
class NeverAnswered {
 public:
  NeverAnswered() {
    if (::pipe(ends_) != 0) ends_[0] = ends_[1] = -1;
  }
  ~NeverAnswered() {
    if (ends_[1] >= 0) ::close(ends_[1]);  // the abandoned read ends, its answer dropped
  }
  NeverAnswered(const NeverAnswered&) = delete;
  NeverAnswered& operator=(const NeverAnswered&) = delete;
  bool ok() const { return ends_[0] >= 0; }
  int reader() const { return ends_[0]; }

 private:
  int ends_[2];
};

TEST(LibraryDeadline, ACallThatDoesNotAnswerIsAbandonedAtItsLimitAndTheLibraryNotAskedAgain) {
  const NeverAnswered source;
  ASSERT_TRUE(source.ok());
  BlockingLibrary library("a library that never answers");
  const auto calls = std::make_shared<std::atomic<int>>(0);
  const int fd = source.reader();
  const auto blocking = [calls, fd] {
    ++*calls;
    char byte = 0;
    return static_cast<int>(::read(fd, &byte, 1));
  };
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(BoundedCall<int>(library, blocking, 100ms), std::nullopt);
  const auto waited = std::chrono::steady_clock::now() - start;
  EXPECT_GE(waited, 100ms);
  EXPECT_LT(waited, 5s) << "the caller was held past the limit";
  EXPECT_TRUE(library.stuck());
  EXPECT_EQ(library.limit(), 100ms);
  EXPECT_NE(platform::host::WhyUnanswered(library).find("did not answer within 100 ms"), std::string::npos);

  // The next call neither starts nor waits: the first still holds the source.
  const auto again = std::chrono::steady_clock::now();
  EXPECT_EQ(BoundedCall<int>(library, blocking, 100ms), std::nullopt);
  EXPECT_LT(std::chrono::steady_clock::now() - again, 50ms);
  EXPECT_EQ(calls->load(), 1);
}

}  // namespace
