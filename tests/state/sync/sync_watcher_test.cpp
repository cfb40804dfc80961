// The sync watcher on the fake clock against the whole-service fake: what each tick does from the
// service's stamp, the local marks and the last playlist refresh, and that it keeps one periodic
// timer and one debounce.
#include "state/sync/SyncFixture.h"

#include "state/app/PlaylistStyles.h"
#include "state/sync/SyncWatcher.h"

namespace tarvo::state {
// Failures name the plans.
inline void PrintTo(SyncTickPlan plan, std::ostream* os) { *os << syncTickPlanText(plan).toStdString(); }
} // namespace tarvo::state

using namespace tarvo;
using namespace tarvo::test;
using state::SyncTickPlan;

namespace {

class SyncWatcherTest : public SyncFixture {
protected:
    void SetUp() override {
        SyncFixture::SetUp();
        shared = std::shared_ptr<state::CrossDeviceSync>(std::move(sync));
        watcher = std::make_unique<state::SyncWatcher>(shared, repo);
        QObject::connect(watcher.get(), &state::SyncWatcher::ticked,
                         [this](SyncTickPlan plan) { plans.push_back(plan); });
    }
    void TearDown() override {
        watcher.reset();
        shared.reset();
        SyncFixture::TearDown();
    }

    // Moves the fake clock on and waits until the ticks it started have carried their plans out.
    std::vector<SyncTickPlan> advance(qint64 ms, size_t ticks) {
        const size_t before = plans.size();
        clock.advance(ms);
        EXPECT_TRUE(waitUntil([&] { return plans.size() >= before + ticks; }, 20'000)) << "no tick after " << ms;
        QCoreApplication::processEvents();
        return {plans.begin() + static_cast<std::ptrdiff_t>(before), plans.end()};
    }
    int count(const std::string& endpoint, const std::string& operation = {}) const {
        int n = 0;
        for (const auto& e : fake.log(endpoint)) n += operation.empty() || e.operation == operation;
        return n;
    }

    std::shared_ptr<state::CrossDeviceSync> shared;
    std::unique_ptr<state::SyncWatcher> watcher;
    std::vector<SyncTickPlan> plans;
};

using Plans = std::vector<SyncTickPlan>;

TEST_F(SyncWatcherTest, TicksAdoptWaitAndMergeByTheStampAndLocalMarksMergeOnce6sAfterTheLast) {
    watcher->startWatching();
    watcher->startWatching();
    EXPECT_EQ(clock.pendingTimers(), 1) << "one periodic timer";

    EXPECT_EQ(advance(45'000, 1), Plans{SyncTickPlan::adopt}) << "a fresh start adopts the household's stamp";
    EXPECT_EQ(count("device-sync", "stamp"), 1);
    EXPECT_EQ(count("device-sync", "pull") + count("device-sync", "push") + count("sync"), 0) << "nothing exchanged";

    EXPECT_EQ(advance(45'000, 1), Plans{SyncTickPlan::wait});
    EXPECT_EQ(count("device-sync", "stamp"), 2);

    fake.bumpStamp(); // another device changed the household's state
    EXPECT_EQ(advance(45'000, 1), Plans{SyncTickPlan::merge});
    EXPECT_EQ(count("device-sync", "pull"), 1);
    EXPECT_EQ(count("sync"), 1) << "the account's playlists are refreshed after the merge";
    EXPECT_FALSE(watcher->refreshFailed());
    // The merge's own push moved the stamp; it was read again after the merge, so it is no news.
    EXPECT_EQ(advance(45'000, 1), Plans{SyncTickPlan::wait});

    // Two local edits 3 s apart: one tick, 6 s after the second, merging without a stamp read.
    const int stampsBefore = count("device-sync", "stamp");
    const size_t ticksBefore = plans.size();
    SyncSignal::mark();
    clock.advance(3'000);
    SyncSignal::mark();
    EXPECT_EQ(clock.pendingTimers(), 2) << "the second mark restarted the one wait beside the periodic timer";
    clock.advance(5'900);
    // A tick that merges is busy from its first step on.
    EXPECT_FALSE(shared->busy()) << "no tick before the 6 s are up";
    EXPECT_EQ(plans.size(), ticksBefore);
    EXPECT_EQ(advance(100, 1), Plans{SyncTickPlan::merge});
    EXPECT_EQ(count("device-sync", "pull"), 2);
    EXPECT_EQ(count("device-sync", "stamp"), stampsBefore + 1) << "only the read after the merge";
    EXPECT_FALSE(SyncSignal::dirty());
    EXPECT_FALSE(watcher->debouncing());
}

TEST_F(SyncWatcherTest, AFailedRefreshIsRepeatedAloneUntilItSucceedsAndAStampNotReadIsAdoptedNextTime) {
    watcher->startWatching();
    EXPECT_EQ(advance(45'000, 1), Plans{SyncTickPlan::adopt});

    fake.bumpStamp();
    fake.script("sync", {FakeResponse::json("{}", 503), FakeResponse::json("{}", 503)});
    EXPECT_EQ(advance(45'000, 1), Plans{SyncTickPlan::merge});
    EXPECT_TRUE(watcher->refreshFailed());
    const int pulls = count("device-sync", "pull");

    EXPECT_EQ(advance(45'000, 1), Plans{SyncTickPlan::refreshOnly}) << "the same stamp, a refresh still owed";
    EXPECT_TRUE(watcher->refreshFailed());
    EXPECT_EQ(advance(45'000, 1), Plans{SyncTickPlan::refreshOnly});
    EXPECT_FALSE(watcher->refreshFailed()) << "the third refresh went through";
    EXPECT_EQ(advance(45'000, 1), Plans{SyncTickPlan::wait});
    EXPECT_EQ(count("device-sync", "pull"), pulls) << "refreshes exchange no sync state";
    EXPECT_EQ(count("sync"), 3);

    // The stamp read after a merge fails: none is kept, and the next stamp read is adopted.
    fake.bumpStamp();
    fake.script("device-sync",
                {std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt, FakeResponse::json("{}", 503)});
    EXPECT_EQ(advance(45'000, 1), Plans{SyncTickPlan::merge});
    EXPECT_EQ(fake.log("device-sync").back().operation, "stamp");
    EXPECT_EQ(watcher->lastStamp(), std::nullopt);
    EXPECT_EQ(advance(45'000, 1), Plans{SyncTickPlan::adopt});
    EXPECT_TRUE(watcher->lastStamp().has_value());

    // An answer without a number is no stamp: the tick waits.
    fake.script("device-sync", {FakeResponse::json(R"({"stamp":"soon"})")});
    EXPECT_EQ(advance(45'000, 1), Plans{SyncTickPlan::wait});
}

TEST_F(SyncWatcherTest, APlaylistColourRaisesTheMarkAfter6sAndASecondTickFollows) {
    watcher->startWatching();
    EXPECT_EQ(advance(45'000, 1), Plans{SyncTickPlan::adopt});

    state::setPlaylistColour(prefs.get(), u"p1"_s, 4);
    EXPECT_FALSE(SyncSignal::dirty()) << "the colour store raises no mark itself";
    EXPECT_EQ(advance(6'000, 1), Plans{SyncTickPlan::merge});
    EXPECT_EQ(count("device-sync", "playlist_style"), 1) << "the new colour was published";
    EXPECT_EQ(advance(6'000, 1), Plans{SyncTickPlan::wait}) << "the mark's own wait brings a second tick";
}

TEST_F(SyncWatcherTest, ATickWhileAPassRunsDoesNothing) {
    fake.delay("device-remove", 300);
    QCoro::Task<state::SyncOutcome> running = shared->run(false);
    ASSERT_TRUE(shared->busy());
    await(watcher->tick());
    EXPECT_TRUE(plans.empty());
    EXPECT_EQ(count("device-sync", "stamp"), 0);
    EXPECT_TRUE(await(std::move(running)).reached);
}

} // namespace
