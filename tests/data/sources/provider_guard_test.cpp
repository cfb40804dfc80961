/*
 * Pins down the limits that ProviderGuard puts on requests to one host, with all time taken from a
 * fake clock. A request is admitted to a lane and gets a ticket, confirms the ticket when it
 * starts, and reports how it ended. Those reports feed a breaker that can shut the host off, next
 * to separate stops for slow-down answers and refused lines. The token bucket, the breaker and the
 * background budget are also tested on their own with plain millisecond values. Guards are shared
 * per host, so the fixture resets them around each test.
 */
#include "data/sources/ProviderGuard.h"

#include "data/sources/ProviderDriver.h"
#include "support/FakeClock.h"

#include <gtest/gtest.h>

#include <vector>

using namespace tarvo;
using namespace tarvo::test;

namespace {

class ProviderGuardTest : public ::testing::Test {
protected:
    // forBase hands out the same guard for the same host, so without a reset the tokens, misses
    // and blocks of one test would carry over into the next.
    void SetUp() override { ProviderGuard::reset(); }
    void TearDown() override { ProviderGuard::reset(); }

    HostGuardPtr guard() { return ProviderGuard::forBase(QStringLiteral("http://panel.test:8080")); }

    // Admits and records the fake time at which the ticket was granted.
    struct Granted {
        // Keeping the ticket here keeps its slot held. The tests that count held slots depend on
        // that.
        TicketPtr ticket;
        qint64 at{-1};
    };
    static QCoro::Task<Granted> admitTimed(HostGuardPtr g, QString user, GuardLane lane, CancelCheck check = {}) {
        Granted out;
        out.ticket = co_await g->admit(user, std::move(check), lane);
        out.at = ProviderGuard::now();
        co_return out;
    }
    // An empty result from confirm means the request may start, so the time returned is the moment
    // of its start slot, not the moment of the grant.
    static QCoro::Task<qint64> confirmTimed(TicketPtr t) {
        const auto block = co_await t->confirm();
        EXPECT_FALSE(block.has_value());
        co_return ProviderGuard::now();
    }

    // A request that started and ended with `outcome` without any status line.
    void runToOutcome(const HostGuardPtr& g, GuardOutcome outcome, GuardLane lane = GuardLane::user) {
        // Runs the whole life of a ticket: admit, confirm, finish. The clock is driven at both
        // waits, since a token or a start slot may be due only later.
        auto t = start(g->admit(QStringLiteral("alice"), {}, lane));
        driveTo(*m_clock, t);
        // A failed ASSERT leaves only this helper, not the test that called it.
        ASSERT_TRUE(t->value.has_value());
        auto c = start((*t->value)->confirm());
        driveTo(*m_clock, c);
        (*t->value)->finish(outcome);
    }

    ScopedFakeClock m_clock;
};

// A bucket starts full with 20 tokens and gains one per 1500 ms. One take and 750 ms leave 19.5,
// so 20 tokens are half a refill away, which is 750 ms. Asking for 21 can never be met, and the
// answer is then a fixed wait of one day.
TEST_F(ProviderGuardTest, BucketWaitsFollowTheRefillRate) {
    struct Case {
        int takes;
        qint64 elapsedMs;
        double needed;
        qint64 expectMs;
    } cases[] = {
        {0, 0, 20, 0},     {0, 0, 21, 86'400'000}, {1, 0, 20, 1500}, {2, 0, 20, 3000},
        {1, 750, 20, 750}, {5, 0, 16, 1500},       {20, 0, 1, 1500}, {20, 30'000, 20, 0},
    };
    for (const auto& c : cases) {
        TokenBucket bucket(0);
        for (int i = 0; i < c.takes; ++i) bucket.take(0);
        EXPECT_EQ(bucket.untilAvailable(c.needed, c.elapsedMs), c.expectMs)
            << "takes " << c.takes << " elapsed " << c.elapsedMs << " needed " << c.needed;
    }
    // An hour would bring 2400 tokens, but the bucket never holds more than its 20.
    TokenBucket capped(0);
    EXPECT_DOUBLE_EQ(capped.tokens(3'600'000), 20.0);
}

// A grant only holds a slot; the token is spent at confirm. With 20 slots held, the 21st request
// would need 21 tokens, more than the bucket can hold, so it waits however long the clock runs.
// Each confirm lowers tokens and held slots together, so the missing token comes from the refill,
// 1500 ms after the first start.
TEST_F(ProviderGuardTest, TwentyGrantsAtOnceThenOnePerRefillAndStartsSpacedBy200ms) {
    auto g = guard();
    const qint64 t0 = ProviderGuard::now();
    std::vector<std::shared_ptr<Outcome<Granted>>> admitted;
    for (int i = 0; i < 21; ++i) admitted.push_back(start(admitTimed(g, QStringLiteral("alice"), GuardLane::detail)));
    settle();
    for (int i = 0; i < 20; ++i) {
        ASSERT_TRUE(admitted[i]->done) << i;
        EXPECT_EQ(admitted[i]->value->at, t0);
    }
    EXPECT_FALSE(admitted[20]->done) << "the 21st needs a token that a started request gave up";
    EXPECT_EQ(g->heldSlots(), 20);

    std::vector<std::shared_ptr<Outcome<qint64>>> confirmed;
    for (int i = 0; i < 20; ++i) confirmed.push_back(start(confirmTimed(admitted[i]->value->ticket)));
    ASSERT_TRUE(drive(*m_clock, [&] { return confirmed.back()->done && admitted[20]->done; }));
    // The tickets were all granted at t0, so this spacing comes from confirm alone: the last of
    // the 20 starts at 3800 ms.
    for (int i = 0; i < 20; ++i) EXPECT_EQ(*confirmed[i]->value - t0, 200 * i) << i;
    const qint64 grantedAfter = admitted[20]->value->at - t0;
    EXPECT_GE(grantedAfter, 1500);
    // Leaves one millisecond for rounding the wait up.
    EXPECT_LE(grantedAfter, 1501);
    EXPECT_EQ(g->startsInLastMinute(), 20);
}

// The reserves that follow from the cases are 10 tokens for background, 2 for user and none for
// detail. With three slots held, background needs 3 + 10 + 1 = 14 tokens, user 3 + 2 + 1 = 6 and
// detail 3 + 0 + 1 = 4. Each lane is tried at its threshold and one token below it.
TEST_F(ProviderGuardTest, LaneReservesKeepTheLastTokensForUrgentWork) {
    // With three granted, unstarted tickets a head needs held + reserve + 1 tokens.
    struct Case {
        GuardLane lane;
        int tokensLeft;
        bool grantedAtOnce;
    } cases[] = {
        {GuardLane::background, 13, false}, {GuardLane::background, 14, true}, {GuardLane::user, 5, false},
        {GuardLane::user, 6, true},         {GuardLane::detail, 3, false},     {GuardLane::detail, 4, true},
    };
    for (const auto& c : cases) {
        ProviderGuard::reset();
        auto g = guard();
        std::vector<std::shared_ptr<Outcome<TicketPtr>>> held;
        for (int i = 0; i < 3; ++i) held.push_back(start(g->admit(QStringLiteral("alice"), {}, GuardLane::detail)));
        settle();
        ASSERT_EQ(g->heldSlots(), 3);
        const qint64 now = ProviderGuard::now();
        // The three grants have not spent tokens yet, so these takes leave exactly tokensLeft in
        // the bucket.
        for (int i = 0; i < 20 - c.tokensLeft; ++i) g->bucket().take(now);
        auto probe = start(g->admit(QStringLiteral("alice"), {}, c.lane));
        settle();
        EXPECT_EQ(probe->done, c.grantedAtOnce) << laneName(c.lane).toStdString() << " with " << c.tokensLeft;
    }
}

TEST_F(ProviderGuardTest, UrgentLanesAreServedBeforeBackground) {
    auto g = guard();
    const qint64 now = ProviderGuard::now();
    for (int i = 0; i < 20; ++i) g->bucket().take(now); // empty: everybody queues
    // Queued with the least urgent first, so serving in order of arrival would fail the test. As
    // earlier tickets stay held, detail needs 1 token, user 1 + 2 + 1 = 4 and background 2 + 10 +
    // 1 = 13.
    auto bg = start(admitTimed(g, QStringLiteral("alice"), GuardLane::background));
    auto user = start(admitTimed(g, QStringLiteral("alice"), GuardLane::user));
    auto detail = start(admitTimed(g, QStringLiteral("alice"), GuardLane::detail));
    ASSERT_TRUE(drive(*m_clock, [&] { return bg->done; }));
    EXPECT_LT(detail->value->at, user->value->at);
    EXPECT_LT(user->value->at, bg->value->at);
}

TEST_F(ProviderGuardTest, CancelledWaiterIsDroppedAtTheNextServingPass) {
    auto g = guard();
    const qint64 now = ProviderGuard::now();
    for (int i = 0; i < 20; ++i) g->bucket().take(now);
    bool gone = false;
    // The cancel check is asked, not pushed: setting gone wakes nobody, and the waiter leaves the
    // queue only when the clock is driven to the next serving pass.
    auto waiting = start(g->admit(
        QStringLiteral("alice"), [&] { return gone; }, GuardLane::user));
    settle();
    ASSERT_FALSE(waiting->done);
    gone = true;
    driveTo(*m_clock, waiting);
    EXPECT_EQ(thrown(waiting->error).pausedBlock, GuardBlock::cancelled);
    EXPECT_EQ(g->waiting(), 0);

    // A check that is already true is refused without any clock movement, so settle is enough
    // here.
    auto already = start(g->admit(
        QStringLiteral("alice"), [] { return true; }, GuardLane::user));
    settle();
    ASSERT_TRUE(already->done);
    EXPECT_EQ(thrown(already->error).message, QStringLiteral("GuardBlocked(cancelled)"));
}

// Only misses in a row count. The first miss is wiped out by the answered request, so it takes two
// more to open the breaker. Neutral endings add nothing.
TEST_F(ProviderGuardTest, TwoMissesOpenTheBreakerWhileTimeoutsAndAnswersDoNot) {
    auto g = guard();
    runToOutcome(g, GuardOutcome::neutral); // a time-out
    runToOutcome(g, GuardOutcome::neutral);
    EXPECT_FALSE(g->breaker().isOpen());

    // A status line counts as an answer whatever the request ended with.
    runToOutcome(g, GuardOutcome::noAnswer);
    {
        auto t = start(g->admit(QStringLiteral("alice"), {}, GuardLane::user));
        driveTo(*m_clock, t);
        auto c = start((*t->value)->confirm());
        driveTo(*m_clock, c);
        (*t->value)->answered();
        (*t->value)->finish(GuardOutcome::noAnswer);
    }
    EXPECT_EQ(g->breaker().misses(), 0);
    runToOutcome(g, GuardOutcome::noAnswer);
    EXPECT_FALSE(g->breaker().isOpen());
    runToOutcome(g, GuardOutcome::noAnswer);
    ASSERT_TRUE(g->breaker().isOpen());
    EXPECT_EQ(*g->breaker().openUntil() - ProviderGuard::now(), 600'000);
    EXPECT_EQ(g->backgroundBlock(QStringLiteral("alice"), false), GuardBlock::breakerOpen);
    EXPECT_EQ(g->backgroundResumeIn(QStringLiteral("alice")), 600'000);
}

// An open breaker refuses background work but lets one user request through as a probe. A second
// probe has to wait until the first is over and a minute has passed, and an answer to any probe
// closes the breaker.
TEST_F(ProviderGuardTest, OpenBreakerLetsOneUserTapAMinuteAndAnAnsweredProbeClosesIt) {
    auto g = guard();
    runToOutcome(g, GuardOutcome::noAnswer);
    runToOutcome(g, GuardOutcome::noAnswer);
    ASSERT_TRUE(g->breaker().isOpen());

    auto bg = start(g->admit(QStringLiteral("alice"), {}, GuardLane::background));
    settle();
    EXPECT_EQ(thrown(bg->error).pausedBlock, GuardBlock::breakerOpen);

    auto tap = start(g->admit(QStringLiteral("alice"), {}, GuardLane::user));
    driveTo(*m_clock, tap);
    auto tapConfirm = start((*tap->value)->confirm());
    driveTo(*m_clock, tapConfirm);
    EXPECT_TRUE((*tap->value)->isProbe());

    // While the tap is in flight, and for a minute after it, other user requests are held off.
    auto second = start(g->admit(QStringLiteral("alice"), {}, GuardLane::user));
    settle();
    EXPECT_EQ(thrown(second->error).pausedBlock, GuardBlock::breakerOpen);
    (*tap->value)->finish(GuardOutcome::noAnswer);
    auto third = start(g->admit(QStringLiteral("alice"), {}, GuardLane::user));
    settle();
    EXPECT_EQ(thrown(third->error).pausedBlock, GuardBlock::breakerOpen);

    // One minute is far less than the 600 s cool-off, so the next tap gets through by the
    // once-a-minute rule and not because the open period has run out.
    m_clock->advance(60'000);
    auto nextTap = start(g->admit(QStringLiteral("alice"), {}, GuardLane::user));
    driveTo(*m_clock, nextTap);
    ASSERT_TRUE(nextTap->value.has_value());
    auto c = start((*nextTap->value)->confirm());
    driveTo(*m_clock, c);
    (*nextTap->value)->answered();
    (*nextTap->value)->finish(GuardOutcome::answered);
    EXPECT_FALSE(g->breaker().isOpen());
    EXPECT_EQ(g->breaker().coolOffMs(), 600'000);
    EXPECT_FALSE(g->backgroundBlock(QStringLiteral("alice"), false).has_value());
}

// Each failed probe reopens the breaker for twice as long: 600 s, 1200 s, 2400 s, 4800 s, and then
// 7200 s, because 9600 s would pass the cap. An answer brings the cool-off back to 600 s.
TEST_F(ProviderGuardTest, CoolOffDoublesOnEachReopeningUpTo7200s) {
    HostBreaker breaker;
    qint64 now = 0;
    breaker.recordNoAnswer(now, false);
    // recordNoAnswer returns true only when the miss opens the breaker; the first of the two did
    // not.
    ASSERT_TRUE(breaker.recordNoAnswer(now, false));
    const qint64 expected[] = {600'000, 1'200'000, 2'400'000, 4'800'000, 7'200'000, 7'200'000};
    for (size_t i = 0; i < std::size(expected); ++i) {
        ASSERT_TRUE(breaker.isOpen());
        EXPECT_EQ(*breaker.openUntil() - now, expected[i]) << "opening " << i + 1;
        // A miss during the open period changes nothing.
        EXPECT_FALSE(breaker.recordNoAnswer(now + 1, false));
        // Time jumps to the end of the open period, so the next length is measured from the moment
        // the probe fails.
        now = *breaker.openUntil();
        ASSERT_EQ(breaker.verdict(now, true), BreakerVerdict::probe) << "after the open period any lane probes";
        breaker.startProbe(now);
        EXPECT_EQ(breaker.verdict(now, false), BreakerVerdict::blocked);
        EXPECT_TRUE(breaker.recordNoAnswer(now, true));
    }
    // One opening before the loop and one for each of its six failed probes.
    EXPECT_EQ(breaker.opens(), 7);
    breaker.recordAnswer();
    EXPECT_FALSE(breaker.isOpen());
    EXPECT_EQ(breaker.coolOffMs(), 600'000);
}

// Requests that were queued while the breaker was closed must not sit there until it closes again;
// opening it fails them in both lanes.
TEST_F(ProviderGuardTest, BreakerOpeningFailsWaitersQueuedBeforeIt) {
    auto g = guard();
    const qint64 now = ProviderGuard::now();
    runToOutcome(g, GuardOutcome::noAnswer);
    for (int i = 0; i < 20; ++i) g->bucket().take(now);
    auto user = start(g->admit(QStringLiteral("alice"), {}, GuardLane::user));
    auto bg = start(g->admit(QStringLiteral("alice"), {}, GuardLane::background));
    settle();
    ASSERT_FALSE(user->done);
    ASSERT_FALSE(bg->done);
    g->bucket().refill(now);
    // The second miss comes from a request that was already under way.
    auto t = start(g->admit(QStringLiteral("alice"), {}, GuardLane::detail));
    // The detail lane keeps no reserve, so it is the first that the refilling bucket can serve.
    // The user and background requests need more tokens and are still queued when the second miss
    // comes in.
    m_clock->advance(1500);
    driveTo(*m_clock, t);
    auto c = start((*t->value)->confirm());
    driveTo(*m_clock, c);
    (*t->value)->finish(GuardOutcome::noAnswer);
    ASSERT_TRUE(g->breaker().isOpen());
    settle();
    ASSERT_TRUE(user->done);
    ASSERT_TRUE(bg->done);
    EXPECT_EQ(thrown(user->error).pausedBlock, GuardBlock::breakerOpen);
    EXPECT_EQ(thrown(bg->error).pausedBlock, GuardBlock::breakerOpen);
}

// The wait asked for is clamped to between 60,000 and 1,800,000 ms. An hour becomes half an hour,
// while 5 s, a negative value and no value at all become one minute.
TEST_F(ProviderGuardTest, SlowDownIsHeldBetweenOneMinuteAndHalfAnHourAndA200EndsIt) {
    struct Case {
        std::optional<qint64> retryAfterMs;
        qint64 expectMs;
    } cases[] = {
        {3'600'000, 1'800'000}, {5'000, 60'000}, {std::nullopt, 60'000}, {-10'000, 60'000}, {300'000, 300'000}};
    for (const auto& c : cases) {
        ProviderGuard::reset();
        auto g = guard();
        g->slowDown(c.retryAfterMs);
        EXPECT_EQ(g->backgroundResumeIn(QStringLiteral("alice")), c.expectMs);
        EXPECT_EQ(g->backgroundBlock(QStringLiteral("alice"), false), GuardBlock::slowDown);
    }
    // Fetched without a reset, so this is the guard of the last case with its 300 s slow-down
    // still running. That is what answeredOk has to end.
    auto g = guard();
    g->answeredOk(QStringLiteral("alice"));
    EXPECT_FALSE(g->backgroundBlock(QStringLiteral("alice"), false).has_value());
    EXPECT_EQ(g->backgroundResumeIn(QStringLiteral("alice")), 0);
}

// The refusal is kept per user name and touches only the background lane: bob is unaffected, and
// alice can still make requests herself. It ends after 900,000 ms or at her next good answer,
// whichever comes first.
TEST_F(ProviderGuardTest, RefusedLineStopsOnlyThatUsersBackgroundWorkFor15Minutes) {
    auto g = guard();
    g->markLineRefused(QStringLiteral("alice"), 403);
    EXPECT_EQ(g->backgroundBlock(QStringLiteral("alice"), false), GuardBlock::lineRefused);
    EXPECT_FALSE(g->backgroundBlock(QStringLiteral("bob"), false).has_value());
    auto userLane = start(g->admit(QStringLiteral("alice"), {}, GuardLane::user));
    settle();
    EXPECT_TRUE(userLane->value.has_value());
    auto bgLane = start(g->admit(QStringLiteral("alice"), {}, GuardLane::background));
    settle();
    EXPECT_EQ(thrown(bgLane->error).pausedBlock, GuardBlock::lineRefused);

    m_clock->advance(899'999);
    EXPECT_EQ(g->backgroundBlock(QStringLiteral("alice"), false), GuardBlock::lineRefused);
    m_clock->advance(1);
    EXPECT_FALSE(g->backgroundBlock(QStringLiteral("alice"), false).has_value());

    g->markLineRefused(QStringLiteral("alice"), 451);
    g->answeredOk(QStringLiteral("alice"));
    EXPECT_FALSE(g->backgroundBlock(QStringLiteral("alice"), false).has_value());
}

// reserve returns how long to wait before starting, or nothing once the hour's allowance is used
// up. The 300th reservation made at time 0 is told to wait 299 × 3 s = 897 s.
TEST_F(ProviderGuardTest, HourlyBackgroundAllowanceRefusesThe301stAndThe201stWalker) {
    BackgroundBudget budget;
    for (int i = 0; i < 300; ++i) {
        const auto wait = budget.reserve(0, false);
        ASSERT_TRUE(wait.has_value()) << i;
        EXPECT_EQ(*wait, 3000LL * i) << "starts are spaced 3 s apart";
    }
    EXPECT_FALSE(budget.reserve(0, false).has_value());
    EXPECT_TRUE(budget.spent(0));
    // The oldest start is an hour old at 3,600 s.
    EXPECT_EQ(budget.untilRoom(0), 3'600'000);
    EXPECT_TRUE(budget.reserve(3'600'000, false).has_value());

    BackgroundBudget walkers;
    // Walkers have a lower cap inside the same budget: after 200 of them spent is true for walkers
    // and still false for other background work.
    for (int i = 0; i < 200; ++i) ASSERT_TRUE(walkers.reserve(0, true).has_value()) << i;
    EXPECT_FALSE(walkers.reserve(0, true).has_value());
    EXPECT_TRUE(walkers.spent(0, true));
    EXPECT_FALSE(walkers.spent(0, false));
    EXPECT_TRUE(walkers.reserve(0, false).has_value()) << "ordinary background work keeps its own allowance";
}

TEST_F(ProviderGuardTest, UnguardedAsksPassEveryBlockButStillSpendATokenAndAStartSlot) {
    auto g = guard();
    runToOutcome(g, GuardOutcome::noAnswer);
    runToOutcome(g, GuardOutcome::noAnswer);
    g->slowDown(600'000);
    ASSERT_TRUE(g->breaker().isOpen());
    const double before = g->bucket().tokens(ProviderGuard::now());
    auto ask = start(g->admitUnguarded());
    driveTo(*m_clock, ask);
    ASSERT_TRUE(ask->value.has_value());
    auto c = start((*ask->value)->confirm());
    driveTo(*m_clock, c);
    EXPECT_EQ(*c->value, std::nullopt);
    EXPECT_FALSE((*ask->value)->isProbe());
    // Waiting for the start slot refills a little, but 200 ms is only about 0.13 of a token, so
    // the one spent still shows.
    EXPECT_LT(g->bucket().tokens(ProviderGuard::now()), before);
    // Its answer closes the breaker like any other.
    (*ask->value)->answered();
    EXPECT_FALSE(g->breaker().isOpen());
}

// The key is the host in lower case plus the port, which is filled in from the scheme when it is
// missing; the path is dropped. Text without a usable host is its own key in lower case.
TEST_F(ProviderGuardTest, HostKeysSeparatePortsAndSchemes) {
    struct Case {
        const char* base;
        const char* key;
    } cases[] = {
        {"http://Panel.Example:8080/", "panel.example:8080"},
        {"http://panel.example", "panel.example:80"},
        {"https://panel.example", "panel.example:443"},
        {"https://panel.example:8443/sub", "panel.example:8443"},
        {"Not A Url", "not a url"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ProviderGuard::keyFor(QString::fromLatin1(c.base)), QString::fromLatin1(c.key)) << c.base;
    EXPECT_EQ(ProviderGuard::forBase(QStringLiteral("http://a.test:1")),
              ProviderGuard::forBase(QStringLiteral("http://A.test:1/x")));
    EXPECT_NE(ProviderGuard::forBase(QStringLiteral("http://a.test")),
              ProviderGuard::forBase(QStringLiteral("https://a.test")));
}

TEST_F(ProviderGuardTest, RequestCancelHandleAnswersTheContextsCheck) {
    auto handle = std::make_shared<RequestCancel>();
    // The context keeps its lane and walker flag and gains a check that follows the handle, so a
    // cancel made after the context was handed out is still seen.
    const RequestContext ctx = RequestCancel::guard(handle, {GuardLane::background, true, {}});
    EXPECT_EQ(ctx.lane, GuardLane::background);
    EXPECT_TRUE(ctx.walker);
    EXPECT_FALSE(ctx.isCancelled());
    handle->cancel();
    EXPECT_TRUE(ctx.isCancelled());
}

} // namespace
