/*
 * Moves a fake clock between PIN failures to check the lockout: the third failure locks one
 * profile for 30 seconds, other profiles are untouched, and a success or an expired lock starts
 * the count again.
 */
#include "state/adult/PinLockout.h"

#include "support/FakeClock.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace tarvo;
using namespace tarvo::state;

TEST(PinLockout, ThirdWrongPinLocksFor30SecondsAndCountingRestartsAfterIt) {
    test::ScopedFakeClock clock;
    PinLockoutNotifier pins;
    const QString p = QStringLiteral("kid");

    EXPECT_FALSE(pins.recordFailure(p));
    EXPECT_FALSE(pins.recordFailure(p));
    EXPECT_FALSE(pins.stateFor(p).isLocked());
    EXPECT_TRUE(pins.recordFailure(p));
    EXPECT_TRUE(pins.stateFor(p).isLocked());
    EXPECT_EQ(pins.stateFor(p).secondsRemaining(), 30);
    EXPECT_FALSE(pins.stateFor(QStringLiteral("other")).isLocked());

    clock->advance(29'600); // 0.4 s left
    EXPECT_TRUE(pins.stateFor(p).isLocked());
    // 400 ms are left and the seconds are cut down to 0 while the lock still holds, so isLocked
    // and not the remaining seconds tells whether the lock is over.
    EXPECT_EQ(pins.stateFor(p).secondsRemaining(), 0);

    clock->advance(400);
    EXPECT_FALSE(pins.stateFor(p).isLocked());
    EXPECT_FALSE(pins.recordFailure(p));
    EXPECT_EQ(pins.stateFor(p).failures, 1);
}

TEST(PinLockout, FailureWhileLockedExtendsTheLockAndSuccessClearsTheCount) {
    test::ScopedFakeClock clock;
    PinLockoutNotifier pins;
    QSignalSpy spy(&pins, &Notifier::stateChanged);
    const QString p = QStringLiteral("p1");
    for (int i = 0; i < 3; ++i) pins.recordFailure(p);
    clock->advance(20'000);
    // 10 s were left; the fourth failure starts a full 30 s again and does not add to the rest.
    EXPECT_TRUE(pins.recordFailure(p));
    EXPECT_EQ(pins.stateFor(p).secondsRemaining(), 30);
    EXPECT_EQ(pins.stateFor(p).failures, 4);

    pins.recordSuccess(p);
    EXPECT_EQ(pins.stateFor(p), PinLockoutState{});
    // Four failures and one success, with one signal for each.
    EXPECT_EQ(spy.count(), 5);

    pins.recordFailure(p);
    pins.recordFailure(p);
    pins.recordSuccess(p);
    // This would be the third failure in a row and lock, had the success not set the count to
    // zero.
    EXPECT_FALSE(pins.recordFailure(p));
    EXPECT_EQ(pins.stateFor(p).failures, 1);
}
