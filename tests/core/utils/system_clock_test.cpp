#include "core/utils/Clock.h"

#include "core/AsyncWait.h"
#include "support/Async.h"
#include "support/FakeClock.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>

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

// A clock of its own that goes with calls still pending (a test's clock wrapped in another)
// takes them with it: nothing fires into the gone clock, and the process's clock is untouched.
TEST(SystemClock, PendingCallsOfAGoneClockNeverFire) {
    int gone = 0;
    auto own = std::make_unique<SystemClock>();
    (void)own->callLater(5, nullptr, [&] { ++gone; });
    own.reset();
    int kept = 0;
    SystemClock other;
    (void)other.callLater(20, nullptr, [&] { ++kept; });
    EXPECT_TRUE(test::waitUntil([&] { return kept == 1; }));
    EXPECT_EQ(gone, 0);
}

namespace {

QCoro::Task<> boundedWait(OneShot release, std::shared_ptr<std::optional<bool>> inTime) {
    auto racing = finishWithin([release]() -> QCoro::Task<> { co_await release; }, 1'000);
    *inTime = co_await std::move(racing);
}

} // namespace

// A bounded wait that outlives the clock it was armed on (a test's clock replaced meanwhile)
// ends on the clock installed now, and its end cancels none of that clock's own timers.
TEST(ClockSwap, AWaitArmedOnAGoneClockLeavesTheNextClocksTimersAlone) {
    OneShot release;
    auto inTime = std::make_shared<std::optional<bool>>();
    auto first = std::make_unique<test::ScopedFakeClock>();
    [[maybe_unused]] QCoro::Task<> waiting = boundedWait(release, inTime);
    first.reset();
    test::ScopedFakeClock second;
    int fired = 0;
    (void)second->callLater(500, nullptr, [&] { ++fired; });
    release.set();
    ASSERT_TRUE(test::waitUntil([&] { return inTime->has_value(); }));
    EXPECT_TRUE(**inTime);
    second->advance(500);
    EXPECT_EQ(fired, 1) << "the wait's end cancelled a timer of the clock installed after it";
}
