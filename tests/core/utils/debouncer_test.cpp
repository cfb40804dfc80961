/*
 * Checks that a burst of run calls ends in one action, the last one, 300 ms after the last call,
 * and that cancel, dispose or destruction drops a waiting action. The tests move a fake clock by
 * hand, so the limits are exact to the millisecond.
 */
#include "core/utils/Debouncer.h"

#include "support/FakeClock.h"

#include <gtest/gtest.h>

using namespace tarvo;

namespace {

TEST(Debouncer, OnlyTheLastActionOfABurstRuns) {
    test::ScopedFakeClock clock;
    Debouncer debouncer;
    QStringList ran;
    debouncer.run([&] { ran << QStringLiteral("first"); });
    clock->advance(100);
    debouncer.run([&] { ran << QStringLiteral("second"); });
    clock->advance(100);
    debouncer.run([&] { ran << QStringLiteral("third"); });
    // The calls came at 0, 100 and 200 ms and each restarted the wait, so the third is due at 500;
    // this stops at 499.
    clock->advance(299);
    EXPECT_TRUE(ran.isEmpty());
    EXPECT_TRUE(debouncer.isPending());
    clock->advance(1);
    EXPECT_EQ(ran, QStringList{QStringLiteral("third")});
    EXPECT_FALSE(debouncer.isPending());
    clock->advance(1'000);
    EXPECT_EQ(ran.size(), 1);
}

TEST(Debouncer, CancelAndDisposeDropThePendingAction) {
    test::ScopedFakeClock clock;
    Debouncer debouncer;
    int runs = 0;
    debouncer.run([&] { ++runs; });
    debouncer.cancel();
    clock->advance(1'000);
    EXPECT_EQ(runs, 0);
    debouncer.run([&] { ++runs; });
    debouncer.dispose();
    clock->advance(1'000);
    EXPECT_EQ(runs, 0);
    // Dispose leaves no timer behind, not merely one whose action does nothing.
    EXPECT_EQ(clock->pendingTimers(), 0);
    // Dispose is not final: a later run starts a new wait as usual.
    debouncer.run([&] { ++runs; });
    clock->advance(300);
    EXPECT_EQ(runs, 1);
}

TEST(Debouncer, ADestroyedDebouncerRunsNothing) {
    test::ScopedFakeClock clock;
    int runs = 0;
    {
        Debouncer debouncer;
        debouncer.run([&] { ++runs; });
    }
    clock->advance(1'000);
    EXPECT_EQ(runs, 0);
}

} // namespace
