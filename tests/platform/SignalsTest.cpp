#include "platform/Signals.h"

#include <gtest/gtest.h>
#include <signal.h>

#include <vector>

namespace {

void (*HandlerOf(int number))(int) {
    struct sigaction now {};
    ::sigaction(number, nullptr, &now);
    return now.sa_handler;
}

}  // namespace

TEST(CloseSignals, EachSignalIsReadFromThePipeAndItsDefaultActionComesBack) {
    const int fd = rf::CatchCloseSignals();
    ASSERT_GE(fd, 0);
    EXPECT_TRUE(rf::TakeCloseSignals(fd).empty());
    for (int number : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(number);
        ASSERT_NE(HandlerOf(number), SIG_DFL);
        ASSERT_EQ(::raise(number), 0);  // the process lives on: the close is the main loop's to make
        EXPECT_EQ(rf::TakeCloseSignals(fd), std::vector<int>{number});
        EXPECT_EQ(HandlerOf(number), SIG_DFL);  // a second one ends the process
    }
    // Caught again, the same pipe.
    EXPECT_EQ(rf::CatchCloseSignals(), fd);
    EXPECT_NE(HandlerOf(SIGTERM), SIG_DFL);
    for (int number : {SIGINT, SIGTERM, SIGHUP}) ::signal(number, SIG_DFL);
}
