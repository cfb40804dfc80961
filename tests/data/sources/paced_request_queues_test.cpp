/*
 * Checks how user, detail and background requests are spaced, ordered, dropped and failed, all in
 * fake time. A test queues jobs as started coroutines, runs them with drive() until the awaited
 * outcomes are done, then compares start times, lanes and errors. Most jobs merely record their
 * start in the fixture; a few go through the API client to the fake panel, where hit counts show
 * what was really sent. The provider guard's state outlives a single queue object, so it is reset
 * around each test.
 */
#include "data/sources/PacedRequestQueues.h"

#include "core/utils/Log.h"
#include "data/sources/ProviderDriver.h"
#include "fakes/FakeXtreamPanel.h"
#include "support/FakeClock.h"

#include <gtest/gtest.h>

#include <QStringList>

using namespace tarvo;
using namespace tarvo::test;

namespace {

// Written once per fetch that actually ran. The vector is therefore in start order, and a job
// without an entry was never sent.
struct Start {
    int id;
    qint64 at;
    GuardLane lane;
};

// A provider call that only records when it ran and takes `durationMs` of fake time.
QCoro::Task<int> recordedFetch(std::vector<Start>* starts, int id, qint64 durationMs, RequestContext ctx) {
    // Recorded before the sleep, so the time is the start of the job, which ends durationMs later.
    // The vector must outlive the coroutine, which holds a plain pointer to it.
    starts->push_back({id, ProviderGuard::now(), ctx.lane});
    if (durationMs > 0) co_await sleepFor(durationMs);
    co_return id;
}

// Builds a client for the fake panel and the queues on top of it. Jobs write into the fixture's
// members through captured pointers, so no job may run after the fixture is gone.
class PacedRequestQueuesTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The guard is reached through static calls, so pauses and spent allowances from an
        // earlier test would otherwise carry over. This comes before the queues are built.
        ProviderGuard::reset();
        // The sink captures this fixture, which is why TearDown clears it before the fixture is
        // destroyed.
        log::setSink([this](const QString& line) { m_log << line; });
        m_api = std::make_unique<XtreamApi>(m_panel.base(), m_panel.username(), m_panel.password());
        m_queues = std::make_unique<PacedRequestQueues>(m_api.get());
    }
    void TearDown() override {
        // The queues were given a raw pointer to the client, so they have to go first.
        m_queues.reset();
        m_api.reset();
        log::setSink(nullptr);
        ProviderGuard::reset();
    }

    // Returns a function that creates the task instead of a running task. The recorded start is
    // thus the moment the queue calls it, not the moment the job was queued.
    PacedRequestQueues::Fetch<int> fetch(int id, qint64 durationMs = 0) {
        return [this, id, durationMs](RequestContext ctx) {
            return recordedFetch(&m_starts, id, durationMs, std::move(ctx));
        };
    }
    // Starts the waiting coroutine and hands back its shared outcome, so a test can queue several
    // jobs before letting any time pass. With the default duration the fetch finishes without
    // sleeping.
    std::shared_ptr<Outcome<int>> queue(int id, FetchPriority priority, PacedOptions options = {},
                                        qint64 durationMs = 0) {
        return start(m_queues->pacedFetch<int>(fetch(id, durationMs), priority, std::move(options)));
    }
    // Empty when the job never ran. Tests that dereference the result directly depend on having
    // waited for that job first.
    std::optional<qint64> startOf(int id) const {
        for (const auto& s : m_starts)
            if (s.id == id) return s.at;
        return std::nullopt;
    }
    HostGuardPtr guard() const { return m_queues->hostGuard(); }
    // The breaker opens on the second unanswered request, which is the call that returns true. A
    // failed ASSERT leaves only this helper, not the test that called it.
    void openBreaker() {
        const qint64 now = ProviderGuard::now();
        guard()->breaker().recordNoAnswer(now, false);
        ASSERT_TRUE(guard()->breaker().recordNoAnswer(now, false));
    }

    // Declared first so that it is constructed before the panel, client and queues and destroyed
    // after them.
    ScopedFakeClock m_clock;
    FakeXtreamPanel m_panel;
    std::unique_ptr<XtreamApi> m_api;
    std::unique_ptr<PacedRequestQueues> m_queues;
    std::vector<Start> m_starts;
    QStringList m_log;
};

TEST_F(PacedRequestQueuesTest, EachQueueSendsOneAtATime150msApartAndTheQueuesRunBesideEachOther) {
    const qint64 t0 = ProviderGuard::now();
    auto u1 = queue(1, FetchPriority::user, {}, 1000);
    auto u2 = queue(2, FetchPriority::user, {}, 1000);
    auto d1 = queue(3, FetchPriority::detail, {}, 1000);
    ASSERT_TRUE(drive(*m_clock, [&] { return u1->done && u2->done && d1->done; }));
    EXPECT_EQ(*u1->value, 1);
    EXPECT_EQ(*startOf(1) - t0, 150);
    EXPECT_EQ(*startOf(3) - t0, 150) << "the detail queue does not wait for the user queue";
    // The gap is measured from the end of the previous job. Counting from t0, job 1 runs from 150
    // to 1150, so job 2 starts at 1300 and not at 300.
    EXPECT_EQ(*startOf(2) - t0, 150 + 1000 + 150) << "the next user job waits for the first and 150 ms more";
    for (const auto& s : m_starts) EXPECT_EQ(s.lane, s.id == 3 ? GuardLane::detail : GuardLane::user);
    // The pump does not idle on an empty queue; it ends once the last job is done.
    EXPECT_FALSE(m_queues->pumpRunning(FetchPriority::user));
}

TEST_F(PacedRequestQueuesTest, UserJobOvertakesAHundredWaitingBackgroundJobs) {
    std::vector<std::shared_ptr<Outcome<int>>> background;
    // Ids from 1000 upwards keep the background jobs apart from user job 1 when the start records
    // are checked below.
    for (int i = 0; i < 100; ++i) background.push_back(queue(1000 + i, FetchPriority::background));
    EXPECT_EQ(guard()->budget().queued(), 100);
    // Let a few background jobs go (3 s apart by the hourly allowance).
    ASSERT_TRUE(drive(*m_clock, [&] { return background[2]->done; }));
    const qint64 queuedAt = ProviderGuard::now();
    auto user = queue(1, FetchPriority::user, {}, 5000);
    ASSERT_TRUE(drive(*m_clock, [&] { return user->done; }));
    // The user job pays only its own queue's 150 ms, whatever is still waiting in the background.
    EXPECT_EQ(*startOf(1) - queuedAt, 150);
    // No background job started while the user job waited or ran.
    for (const auto& s : m_starts) {
        if (s.id >= 1000) {
            // Both bounds are exclusive: a background start at the very moment of queueing, or
            // exactly when the 5000 ms user job ends, is allowed.
            EXPECT_FALSE(s.at > queuedAt && s.at < *startOf(1) + 5000) << "background " << s.id << " at " << s.at;
        }
    }
    ASSERT_TRUE(drive(*m_clock, [&] { return background.back()->done; }));
    for (const auto& b : background) EXPECT_TRUE(b->value.has_value());
    // Each job has to give its place in the shared count back when it is sent, or the count would
    // stay above 0 here.
    EXPECT_EQ(guard()->budget().queued(), 0);
}

TEST_F(PacedRequestQueuesTest, BackgroundWaitsForUrgentWorkAtMost30Seconds) {
    // The 40 s run outlasts the 30 s limit, so the background job can finish first only by giving
    // up its wait.
    auto user = queue(1, FetchPriority::user, {}, 40'000);
    auto bg = queue(2, FetchPriority::background);
    ASSERT_TRUE(drive(*m_clock, [&] { return bg->done; }));
    ASSERT_TRUE(startOf(2).has_value());
    EXPECT_FALSE(user->done) << "the background job went ahead while the user job still ran";
    // Pump: 150 ms, then at most 30 s of 60 ms polls.
    EXPECT_GE(*startOf(2), 150 + 30'000);
    EXPECT_LT(*startOf(2), 150 + 30'000 + 60 + 1);
}

TEST_F(PacedRequestQueuesTest, CancelledJobIsFailedAndNeverSent) {
    bool gone = false;
    PacedOptions options;
    // Reads the flag by reference each time it is called, so a change made after queueing still
    // counts.
    options.cancelled = [&] { return gone; };
    auto wanted = start(m_queues->pacedFetch<QList<Category>>(
        [this](RequestContext ctx) { return m_api->getLiveCategories(std::move(ctx)); }, FetchPriority::user));
    auto dropped = start(m_queues->pacedFetch<QList<Category>>(
        [this](RequestContext ctx) { return m_api->getLiveCategories(std::move(ctx)); }, FetchPriority::user, options));
    // Set after both jobs were queued and before time moves on, so the check has to happen when
    // the pump reaches the job. The other job has no such callback and is unaffected.
    gone = true;
    ASSERT_TRUE(drive(*m_clock, [&] { return wanted->done && dropped->done; }));
    ASSERT_TRUE(wanted->value.has_value());
    EXPECT_EQ(wanted->value->size(), m_panel.catalogue().liveCategories);
    const Thrown t = thrown(dropped->error);
    EXPECT_TRUE(t.cancelled);
    EXPECT_EQ(t.message, QStringLiteral("Request no longer wanted — not sent"));
    // Both jobs ask for the same action, so a single hit shows that the dropped one never reached
    // the panel.
    EXPECT_EQ(m_panel.hits("get_live_categories"), 1);
}

TEST_F(PacedRequestQueuesTest, JobQueuedBeforeTheBreakerOpenedFailsWhileItStaysOpen) {
    auto stale = queue(2, FetchPriority::user);
    auto staleDetail = queue(3, FetchPriority::detail);
    // The position matters: jobs 2 and 3 are queued before the breaker opens and must fail, while
    // job 5 is queued after it and is let through.
    openBreaker();
    auto afterOpening = queue(5, FetchPriority::user);
    ASSERT_TRUE(drive(*m_clock, [&] { return stale->done && staleDetail->done && afterOpening->done; }));
    EXPECT_EQ(thrown(stale->error).pausedBlock, GuardBlock::breakerOpen);
    EXPECT_EQ(thrown(stale->error).message,
              QStringLiteral("Provider not answering — requests paused for a few minutes"));
    EXPECT_EQ(thrown(staleDetail->error).pausedBlock, GuardBlock::breakerOpen);
    EXPECT_FALSE(startOf(2).has_value());
    EXPECT_FALSE(startOf(3).has_value());
    // Queued under the open breaker: the queues let it through (the guard decides about taps).
    EXPECT_EQ(*afterOpening->value, 5);

    // Queued before an opening, but the breaker closed again before the pump reached it.
    auto first = queue(4, FetchPriority::user);
    // One recorded answer is enough to close the breaker. It comes before the pump has sent job 4,
    // so that job runs normally.
    guard()->breaker().recordAnswer();
    ASSERT_TRUE(drive(*m_clock, [&] { return first->done; }));
    EXPECT_EQ(*first->value, 4);
    EXPECT_FALSE(m_queues->providerNotAnswering());
}

// Puts the guard into each kind of pause in turn and expects a new background job to be turned
// away with the matching reason.
TEST_F(PacedRequestQueuesTest, BackgroundFetchDuringAPauseFailsAtOnceWithoutBeingQueued) {
    struct Case {
        const char* name;
        std::function<void(HostGuard&)> pause;
        GuardBlock block;
    } cases[] = {
        {"slow-down", [](HostGuard& g) { g.slowDown(120'000); }, GuardBlock::slowDown},
        {"refused line", [this](HostGuard& g) { g.markLineRefused(m_panel.username(), 403); }, GuardBlock::lineRefused},
        {"breaker",
         [](HostGuard& g) {
             g.breaker().recordNoAnswer(ProviderGuard::now(), false);
             g.breaker().recordNoAnswer(ProviderGuard::now(), false);
         },
         GuardBlock::breakerOpen},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears the pause left by the previous case; the queues are then rebuilt so that they
        // work with the guard as it is after the reset.
        ProviderGuard::reset();
        m_queues = std::make_unique<PacedRequestQueues>(m_api.get());
        c.pause(*guard());
        auto out = queue(1, FetchPriority::background);
        // Unlike drive(), this is not handed the clock: the refusal must come at once, not after
        // the usual spacing.
        settle();
        ASSERT_TRUE(out->done);
        EXPECT_EQ(thrown(out->error).pausedBlock, c.block);
        EXPECT_EQ(guard()->budget().queued(), 0);
        EXPECT_EQ(m_queues->queued(FetchPriority::background), 0);
        EXPECT_GT(m_queues->backgroundResumeIn(), 0);
    }
    // Holds because the breaker case is the last in the table; reordering the cases would break
    // it.
    EXPECT_TRUE(m_queues->providerNotAnswering());
}

TEST_F(PacedRequestQueuesTest, SpentWalkerAllowanceDropsOnlyWalkerJobs) {
    PacedOptions walker;
    walker.walker = true;
    // Walker and ordinary jobs alternate, so dropping the walkers has to pick them out of the
    // middle of the queue and not just cut off one end.
    auto w1 = queue(1, FetchPriority::background, walker);
    auto b1 = queue(2, FetchPriority::background);
    auto w2 = queue(3, FetchPriority::background, walker);
    auto b2 = queue(4, FetchPriority::background);
    EXPECT_EQ(guard()->budget().queued(), 4);
    const qint64 now = ProviderGuard::now();
    // Uses up the walker allowance while the four jobs are already waiting, so they cannot be
    // refused at queueing. Each reservation must succeed, which means the allowance holds at least
    // 200.
    for (int i = 0; i < 200; ++i) ASSERT_TRUE(guard()->budget().reserve(now, true).has_value());
    ASSERT_TRUE(drive(*m_clock, [&] { return w1->done && w2->done; }));
    EXPECT_EQ(thrown(w1->error).pausedBlock, GuardBlock::walkBudgetSpent);
    EXPECT_EQ(thrown(w2->error).pausedBlock, GuardBlock::walkBudgetSpent);
    EXPECT_FALSE(b1->done);
    // Four were queued and the two walkers were dropped, which leaves 2 counted against the
    // allowance.
    EXPECT_EQ(guard()->budget().queued(), 2);
    // Both dropped jobs share one log line. A line per job would not match the text, which names 2
    // requests.
    EXPECT_EQ(
        m_log
            .filter(QStringLiteral("FETCH background paused for 127.0.0.1: Background allowance for this provider "
                                   "used up this hour — 2 queued request(s) dropped"))
            .size(),
        1);
    EXPECT_TRUE(m_queues->backgroundPause().has_value()) << "walkers are refused up front now";
    ASSERT_TRUE(drive(*m_clock, [&] { return b1->done && b2->done; }));
    EXPECT_EQ(*b1->value, 2);
    EXPECT_EQ(*b2->value, 4);
    EXPECT_EQ(guard()->budget().queued(), 0);
}

TEST_F(PacedRequestQueuesTest, DisposedClientFailsWaitingBackgroundJobsAndThePumpStops) {
    std::vector<std::shared_ptr<Outcome<int>>> jobs;
    for (int i = 0; i < 3; ++i) jobs.push_back(queue(i, FetchPriority::background));
    m_api->dispose();
    // Waits for the last job only, so the loop below also requires the earlier ones to have failed
    // by then.
    ASSERT_TRUE(drive(*m_clock, [&] { return jobs.back()->done; }));
    for (const auto& j : jobs) {
        const Thrown t = thrown(j->error);
        EXPECT_EQ(t.kind, XtreamErrorKind::network);
        EXPECT_EQ(t.message, QStringLiteral("HTTP client error: HTTP request failed. Client is already closed."));
    }
    // These jobs only record their start and never touch the client, so it is the queue itself
    // that notices the disposed client and fails them.
    EXPECT_TRUE(m_starts.empty());
    EXPECT_FALSE(m_queues->pumpRunning(FetchPriority::background));
    EXPECT_EQ(guard()->budget().queued(), 0);
}

TEST_F(PacedRequestQueuesTest, FailureOfOneJobReachesOnlyItsCaller) {
    // Applies to this one action, so the series request queued behind it gets a normal answer.
    // Both use the detail queue, which has to keep going after the first job's error.
    m_panel.addFault("get_vod_info", PanelFault::httpStatus(404));
    auto failing = start(m_queues->pacedFetch<Movie>(
        [this](RequestContext ctx) { return m_api->getVodInfo(QStringLiteral("1"), std::move(ctx)); },
        FetchPriority::detail));
    auto fine = start(m_queues->pacedFetch<Series>(
        [this](RequestContext ctx) { return m_api->getSeriesInfo(QStringLiteral("1"), std::move(ctx)); },
        FetchPriority::detail));
    ASSERT_TRUE(drive(*m_clock, [&] { return failing->done && fine->done; }));
    EXPECT_EQ(thrown(failing->error).kind, XtreamErrorKind::refused);
    ASSERT_TRUE(fine->value.has_value());
    EXPECT_EQ(fine->value->name(), QStringLiteral("Series 1"));
}

TEST_F(PacedRequestQueuesTest, AHurriedBackgroundJobRunsNextOnTheUserLaneAndItsFirstCallerCanNoLongerDropIt) {
    bool leftBehind = false;
    PacedOptions prefetch;
    // The tag is how hurry() finds a waiting job; the two jobs queued without one cannot be moved
    // this way.
    prefetch.tag = QStringLiteral("full_epg:7");
    prefetch.cancelled = [&] { return leftBehind; };
    auto first = queue(1, FetchPriority::background);
    auto second = queue(2, FetchPriority::background);
    auto wanted = queue(7, FetchPriority::background, prefetch);
    EXPECT_FALSE(m_queues->hurry(QStringLiteral("full_epg:8"), FetchPriority::user)) << "no job by that name";
    EXPECT_FALSE(m_queues->hurry(QStringLiteral("full_epg:7"), FetchPriority::background)) << "not more urgent";
    ASSERT_TRUE(m_queues->hurry(QStringLiteral("full_epg:7"), FetchPriority::user));
    // Three were waiting and one moved to the user queue, so 2 remain here and in the allowance
    // count below.
    EXPECT_EQ(m_queues->queued(FetchPriority::background), 2);
    EXPECT_EQ(guard()->budget().queued(), 2) << "it no longer counts against the background allowance";
    // The row that asked first has scrolled away; the user now on it still wants the answer.
    leftBehind = true;
    ASSERT_TRUE(drive(*m_clock, [&] { return first->done && second->done && wanted->done; }));
    EXPECT_EQ(*wanted->value, 7);
    ASSERT_EQ(m_starts.size(), 3u);
    EXPECT_EQ(m_starts[0].id, 7) << "it went ahead of the background jobs queued before it";
    EXPECT_EQ(m_starts[0].lane, GuardLane::user);
    EXPECT_EQ(m_starts[1].lane, GuardLane::background);
    EXPECT_EQ(guard()->budget().queued(), 0);
}

TEST_F(PacedRequestQueuesTest, ABackgroundJobWaitingForItsTurnInTheAllowanceLetsAUserJobQueuedMeanwhileGoFirst) {
    auto first = queue(1, FetchPriority::background);
    auto second = queue(2, FetchPriority::background);
    ASSERT_TRUE(drive(*m_clock, [&] { return first->done; }));
    // The second waits for the allowance's 3 s between background starts; the user's job comes
    // in just before that wait ends, while the user queue still spaces its own start.
    const qint64 turn = *startOf(1) + 3'000;
    m_clock->advance(turn - 50 - ProviderGuard::now());
    // Confirms that the advance stopped short of the turn; otherwise the comparison at the end
    // would prove nothing.
    ASSERT_FALSE(startOf(2).has_value());
    auto user = queue(3, FetchPriority::user, {}, 1'000);
    ASSERT_TRUE(drive(*m_clock, [&] { return second->done && user->done; }));
    // Passes only if the background job looks for urgent work again after its wait. With the
    // numbers above, the user job ends at 4250 and the second job may not start earlier.
    EXPECT_GE(*startOf(2), *startOf(3) + 1'000) << "the background job started before the user's was done";
}

} // namespace
