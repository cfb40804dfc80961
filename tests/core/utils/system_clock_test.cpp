#include "core/utils/Clock.h"

#include "support/Async.h"

#include <gtest/gtest.h>

using namespace tarvo;

// The real clock, which the program runs on: a timer without a context fires on the main
// thread, and a cancelled one never fires.
TEST(SystemClock, TimerWithoutContextFiresAndCancelledOneDoesNot) {
    SystemClock clock;
    int fired = 0;
    int cancelled = 0;
    (void)clock.callLater(5, nullptr, [&] { ++fired; });
    clock.cancel(clock.callLater(5, nullptr, [&] { ++cancelled; }));
    EXPECT_TRUE(test::waitUntil([&] { return fired == 1; }));
    EXPECT_FALSE(test::waitUntil([&] { return cancelled != 0; }, 50));
}
