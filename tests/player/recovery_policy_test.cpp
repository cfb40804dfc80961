// The one recovery policy: the rungs of each player's ladder, and a ladder climbed on the fake
// clock.
#include "player/RecoveryPolicy.h"

#include "support/FakeClock.h"

#include <gtest/gtest.h>

#include <QObject>

#include <vector>

using namespace tarvo;
using namespace tarvo::player;
using tarvo::test::ScopedFakeClock;

namespace {

// Every rung's wait in order, read until the policy gives up.
std::vector<qint64> waitsUntilGivenUp(const RecoveryPolicy& policy) {
    std::vector<qint64> waits;
    // The loop tests whether a wait is present, not its size, so a rung of 0 ms would still be
    // collected. It ends at the first step without a wait, and a policy that never gave up would
    // keep it running.
    for (int step = 0; const auto wait = policy.rungWaitMs(step); ++step) waits.push_back(*wait);
    return waits;
}

TEST(RecoveryPolicy, EachPlayerClimbsItsOwnRungsAndThenGivesUp) {
    struct Case {
        const char* player;
        const RecoveryPolicy& policy;
        std::vector<qint64> rungs;
    };
    // The Multi-View pane has no rungs, so its very first step already yields no wait. The two
    // previews differ in their ladders: the local one tries sooner and more often.
    const Case cases[] = {
        {"full-screen player", RecoveryPolicy::player(), {8'000, 20'000, 40'000, 60'000, 60'000, 60'000, 60'000}},
        {"preview of a remote stream", RecoveryPolicy::preview(false), {8'000, 30'000}},
        {"preview of this machine's stream", RecoveryPolicy::preview(true), {2'000, 4'000, 8'000, 15'000}},
        {"Multi-View pane", RecoveryPolicy::multiView(), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.player);
        EXPECT_EQ(waitsUntilGivenUp(c.policy), c.rungs);
        EXPECT_EQ(c.policy.rungCount(), int(c.rungs.size()));
        // A step below the ladder's foot gives no wait, just like a step past its end.
        EXPECT_FALSE(c.policy.rungWaitMs(-1).has_value());
    }
}

TEST(RecoveryPolicy, ThePlayersOtherRulesAndThePreviewsFreezeRepair) {
    const RecoveryPolicy& player = RecoveryPolicy::player();
    // An open call is tried again after 300, 1,200 and 2,700 ms; a fourth failure is final.
    EXPECT_EQ(player.openRetryWaitMs(1), 300);
    // The waits grow with the square of the attempt: 300 x 1, 300 x 4 and 300 x 9 ms.
    EXPECT_EQ(player.openRetryWaitMs(2), 1'200);
    EXPECT_EQ(player.openRetryWaitMs(3), 2'700);
    EXPECT_FALSE(player.openRetryWaitMs(4).has_value());
    EXPECT_EQ(player.healthyResetMs, 60'000);
    EXPECT_EQ(player.silentReopens, 1);
    EXPECT_EQ(player.midPlayReopenSpacingMs, 120'000);
    EXPECT_EQ(player.stallShownMs, 2'000);
    EXPECT_EQ(player.freezeReloads, 0) << "the full-screen player shows a frozen film's card, it reloads nothing";

    // Where the stream comes from changes only the rungs checked above; the values here hold for
    // both previews.
    for (const bool loopback : {false, true}) {
        const RecoveryPolicy& preview = RecoveryPolicy::preview(loopback);
        EXPECT_EQ(preview.firstPictureMs, 15'000);
        EXPECT_EQ(preview.freezeReloads, 3);
        EXPECT_EQ(preview.freezeReloadAfterMs, 7'000);
        EXPECT_FALSE(preview.openRetryWaitMs(1).has_value()) << "a preview's open is never retried in place";
        EXPECT_EQ(preview.silentReopens, 0);
        EXPECT_EQ(preview.midPlayReopenSpacingMs, 0);
    }
    const RecoveryPolicy& pane = RecoveryPolicy::multiView();
    EXPECT_EQ(pane.freezeCheckMs, 0);
    EXPECT_EQ(pane.openRetries(), 0);
}

TEST(RecoveryLadder, EachRungReopensAfterItsWaitUntilTheLadderIsSpent) {
    ScopedFakeClock clock;
    QObject owner;
    // This policy has just two rungs, 8,000 and 30,000 ms, which set the clock steps below.
    RecoveryLadder ladder(&owner, RecoveryPolicy::preview(false));
    int reopens = 0;
    ASSERT_TRUE(ladder.climb([&] { ++reopens; }));
    EXPECT_TRUE(ladder.rungWaiting());
    // One millisecond before the first rung is due, the callback must not have run.
    clock->advance(7'999);
    EXPECT_EQ(reopens, 0);
    clock->advance(1);
    EXPECT_EQ(reopens, 1);
    // Once a rung has fired nothing is pending, and the ladder stays on its step until the next
    // climb takes the 30,000 ms rung.
    EXPECT_FALSE(ladder.waiting());
    ASSERT_TRUE(ladder.climb([&] { ++reopens; }));
    clock->advance(30'000);
    EXPECT_EQ(reopens, 2);
    EXPECT_TRUE(ladder.spent());
    // With both rungs used, climb returns false and schedules nothing, which is the caller's sign
    // to give up.
    EXPECT_FALSE(ladder.climb([&] { ++reopens; }));
    clock->advance(60'000);
    EXPECT_EQ(reopens, 2) << "a spent ladder reopens nothing";

    // Back at its foot it climbs again; a reopen outside the ladder takes the rung's place.
    ladder.reset();
    EXPECT_EQ(ladder.step(), 0);
    ASSERT_TRUE(ladder.climb([&] { ++reopens; }));
    // Adding 10 instead of 1 shows which callback ran: 2 + 10 = 12. Had the replaced 8,000 ms rung
    // survived, the advance below would have made it 13.
    ladder.reopenAfter(600, [&] { reopens += 10; });
    EXPECT_TRUE(ladder.waiting());
    // A reopen outside the ladder counts as waiting but not as a waiting rung, so the two queries
    // differ here.
    EXPECT_FALSE(ladder.rungWaiting());
    clock->advance(8'000);
    EXPECT_EQ(reopens, 12);
}

TEST(RecoveryLadder, HealthStartsTheLadderAgainOnlyOnceItHasLasted) {
    ScopedFakeClock clock;
    QObject owner;
    RecoveryLadder ladder(&owner, RecoveryPolicy::player());
    int resets = 0;
    // The step rises at the climb itself, not when the wait ends, so two climbs without moving the
    // clock already stand at step 2.
    ASSERT_TRUE(ladder.climb([] {}));
    ASSERT_TRUE(ladder.climb([] {}));
    ladder.healthy([&] { ++resets; });
    // The player's healthy period is 60,000 ms. A millisecond before its end the step is
    // unchanged; at its end the ladder returns to its foot and the callback runs once.
    clock->advance(59'999);
    EXPECT_EQ(ladder.step(), 2);
    clock->advance(1);
    EXPECT_EQ(ladder.step(), 0);
    EXPECT_EQ(resets, 1);

    // A failure before the health has lasted keeps climbing from where it was.
    ASSERT_TRUE(ladder.climb([] {}));
    ladder.healthy([&] { ++resets; });
    clock->advance(30'000);
    // This climb cancels the health count begun 30 s earlier. Otherwise the next 60 s would reset
    // the step to 0 and raise resets to 2.
    ASSERT_TRUE(ladder.climb([] {}));
    clock->advance(60'000);
    EXPECT_EQ(ladder.step(), 2);
    EXPECT_EQ(resets, 1);

    // Another device took the line: the next failure gives up at once.
    ladder.exhaust();
    // Only two of the player's seven rungs were climbed, so the ladder is spent here because of
    // exhaust alone, which also drops the pending rung.
    EXPECT_TRUE(ladder.spent());
    EXPECT_FALSE(ladder.waiting());
}

TEST(RecoveryLadder, NothingRunsOnceItsOwnerHasGone) {
    ScopedFakeClock clock;
    int reopens = 0;
    {
        // The inner scope destroys the ladder and then its owner while a rung and a health count
        // are both pending.
        QObject owner;
        RecoveryLadder ladder(&owner, RecoveryPolicy::player());
        ASSERT_TRUE(ladder.climb([&] { ++reopens; }));
        ladder.healthy([&] { ++reopens; });
    }
    // Far enough to pass both the 8 s rung and the 60 s health count, so either callback would
    // show in the counter if it had survived.
    clock->advance(120'000);
    EXPECT_EQ(reopens, 0);
}

} // namespace
