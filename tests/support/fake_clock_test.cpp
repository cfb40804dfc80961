/*
 * Checks that fake time moves when a test moves it and that timers run inside advance(). The cases
 * arm callbacks or coroutine sleeps, step the clock to just before and then past a due time, and
 * compare what ran. Wall time and monotonic time are checked apart.
 */
#include "support/FakeClock.h"

#include <gtest/gtest.h>

#include <QCoroTask>
#include <QObject>

using namespace tarvo;
using namespace tarvo::test;

TEST(FakeClock, FiresTimersInDueOrderAtTheirDueTime) {
    FakeClock clock(1'000'000);
    QObject ctx;
    std::vector<std::pair<int, qint64>> fired;
    clock.callLater(300, &ctx, [&] { fired.push_back({3, clock.nowMs()}); });
    clock.callLater(100, &ctx, [&] { fired.push_back({1, clock.nowMs()}); });
    clock.callLater(100, &ctx, [&] { fired.push_back({2, clock.nowMs()}); });
    const auto cancelled = clock.callLater(200, &ctx, [&] { fired.push_back({99, 0}); });
    clock.cancel(cancelled);

    clock.advance(99);
    EXPECT_TRUE(fired.empty());
    // Goes from 99 to 349 ms, past both due times. Each callback must read its own due time, not
    // 349, and the two timers due at 100 keep the order they were armed in.
    clock.advance(250);
    const std::vector<std::pair<int, qint64>> expected{{1, 1'000'100}, {2, 1'000'100}, {3, 1'000'300}};
    EXPECT_EQ(fired, expected);
    EXPECT_EQ(clock.nowMs(), 1'000'349);
    EXPECT_EQ(clock.monotonicMs(), 349);
    EXPECT_EQ(clock.pendingTimers(), 0);
}

TEST(FakeClock, TimersArmedWhileFiringRunInTheSameAdvanceAndDeadContextsAreSkipped) {
    FakeClock clock;
    QObject ctx;
    int ticks = 0;
    std::function<void()> tick = [&] {
        ++ticks;
        clock.callLater(1000, &ctx, tick);
    };
    clock.callLater(1000, &ctx, tick);
    // Ticks fall at 1000, 2000 and so on to 5000; the sixth is due at 6000, 500 ms after the end.
    clock.advance(5500);
    EXPECT_EQ(ticks, 5);
    EXPECT_EQ(clock.nextDueInMs(), 500);

    bool ran = false;
    {
        QObject shortLived;
        clock.callLater(10, &shortLived, [&] { ran = true; });
    }
    // The context died before its timer's due time of 10 ms.
    clock.advance(20);
    EXPECT_FALSE(ran);
}

namespace {
QCoro::Task<qint64> sleepTwice(QObject* ctx) {
    co_await sleepFor(2000, ctx);
    co_await sleepFor(3000, ctx);
    co_return Clock::instance().monotonicMs();
}
} // namespace

TEST(FakeClock, CoroutineSleepsFollowTheInstalledClock) {
    ScopedFakeClock clock;
    QObject ctx;
    qint64 finishedAt = -1;
    auto task = sleepTwice(&ctx).then([&](qint64 t) { finishedAt = t; });
    clock->advance(4999);
    EXPECT_EQ(finishedAt, -1);
    // The second sleep starts at 2000, so the sum ends at exactly 5000.
    clock->advance(1);
    EXPECT_EQ(finishedAt, 5000);
}

TEST(FakeClock, WallClockCanJumpWithoutMovingMonotonicTime) {
    FakeClock clock(5'000);
    clock.advance(10);
    clock.setNowMs(100'000);
    EXPECT_EQ(clock.nowMs(), 100'000);
    EXPECT_EQ(clock.monotonicMs(), 10);
}
