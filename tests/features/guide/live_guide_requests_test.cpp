// The live guide over the app's cells on a loopback panel that holds every guide answer for a
// while of the fake clock: what the user chooses or moves onto is sent before the schedules the
// guide asks ahead for the rows around the focused channel, those are asked for the rows near it
// only, and the ones still waiting when the focus has moved on are never sent.
#include "features/guide/LiveGuideState.h"

#include "state/playback/PlaybackFixture.h"

#include <QDeadlineTimer>
#include <QTimer>

#include <algorithm>
#include <set>

using namespace tarvo;
using namespace tarvo::test;
using features::guide::LiveGuideState;
using namespace Qt::StringLiterals;

namespace {

constexpr int kChannels = 40;
constexpr int kGuideAnswerMs = 200;

class LiveGuideOnPanel : public PlaybackFixture {
protected:
    void SetUp() override {
        panel.setCatalogue({.liveCategories = 4, .channels = kChannels});
        panel.addFault("get_simple_data_table", PanelFault::slowOnClock(kGuideAnswerMs));
        PlaybackFixture::SetUp();
        LiveGuideState::Host host;
        host.shown = [] { return true; };
        guide = std::make_unique<LiveGuideState>(std::move(host), LiveGuideState::Sources{}, LiveGuideState::Inputs{});
        LiveGuideState* g = guide.get();
        g->setSources(LiveGuideState::containerSources(container(), g, [g] { g->refresh(); }));
        // The screen reads what every row shows after every change (the programmes follow by themselves).
        QObject::connect(g, &LiveGuideState::changed, g, [g] {
            for (int row = 0; row < g->channelRows()->count(); ++row) (void)g->channelRows()->onNowAt(row);
        });
        g->start();
        ASSERT_TRUE(pump([&] { return g->sourcesLoaded() && g->channelRows()->count() == kChannels; }));
    }
    void TearDown() override {
        guide.reset();
        // What the guide still waited for is dropped before the panel goes.
        auto& queues = xtream()->queues();
        EXPECT_TRUE(pump([&] { return queues.queued(FetchPriority::background) == 0 && !anyPumpRuns(); }));
        PlaybackFixture::TearDown();
    }

    // Runs the event loop; the fake clock creeps on with real time while a request is on its way
    // (the panel answers once the clock has moved on far enough) and jumps to its next timer
    // otherwise. Right after the user did something, `creep` keeps it from jumping: the request
    // that follows is made after reads of the database, which the fake clock does not wait for.
    bool pump(const std::function<bool()>& done, bool creep = false) {
        QDeadlineTimer deadline(60'000);
        while (!done()) {
            if (deadline.hasExpired()) return false;
            for (int i = 0; i < 3; ++i) QCoreApplication::processEvents(QEventLoop::AllEvents);
            if (done()) break;
            if (!creep && XtreamApi::requestsOnWire() == 0 && clock->pendingTimers() > 0) {
                clock->advance(std::max<qint64>(0, clock->nextDueInMs()));
            } else {
                // Waits for the next event (the panel's answer wakes it at once); a millisecond's
                // timer wakes it when none comes, so the clock creeps while nothing arrives.
                QTimer tick;
                tick.setSingleShot(true);
                tick.start(1);
                QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
                clock->advance(1);
            }
        }
        return true;
    }
    [[nodiscard]] bool anyPumpRuns() {
        auto& queues = xtream()->queues();
        return queues.pumpRunning(FetchPriority::user) || queues.pumpRunning(FetchPriority::background);
    }
    // The channels whose guide the panel was asked for, in the order asked, from `from` on.
    [[nodiscard]] std::vector<int> guidesAsked(std::size_t from = 0) const {
        std::vector<int> ids;
        const auto log = panel.hitLog();
        for (std::size_t i = from; i < log.size(); ++i)
            if (log[i].route == "get_simple_data_table") ids.push_back(std::stoi(log[i].params.at("stream_id")));
        return ids;
    }
    // The stream id of a row of the channel column (the rows follow the categories, not the ids).
    [[nodiscard]] int idOf(int row) const {
        return guide->channelRows()->items().at(row).contentId().value_or(QString()).toInt();
    }
    [[nodiscard]] bool guideAsked(int streamId) const {
        const auto ids = guidesAsked();
        return std::find(ids.begin(), ids.end(), streamId) != ids.end();
    }
    // What is on now shows on the row (its schedule came).
    [[nodiscard]] bool showsNow(int row) const {
        return row < guide->channelRows()->count() && !guide->channelRows()->onNowAt(row).title.isEmpty();
    }
    // How far the panel's log had come, and how many requests were on their way to it.
    struct Sent {
        std::size_t hits;
        int onTheirWay;
    };
    [[nodiscard]] Sent sentSoFar() const { return {panel.hitLog().size(), XtreamApi::requestsOnWire()}; }
    [[nodiscard]] int guidesBetween(std::size_t from, std::size_t to) const {
        const auto log = panel.hitLog();
        return int(std::count_if(log.begin() + std::ptrdiff_t(from), log.begin() + std::ptrdiff_t(to),
                                 [](const PanelHit& h) { return h.route == "get_simple_data_table"; }));
    }
    [[nodiscard]] std::vector<std::string> routesFrom(std::size_t from) const {
        std::vector<std::string> routes;
        const auto log = panel.hitLog();
        for (std::size_t i = from; i < log.size(); ++i) routes.push_back(log[i].route);
        return routes;
    }
    // A request of the user is queued or on its way.
    [[nodiscard]] bool userAsking() {
        auto& queues = xtream()->queues();
        return queues.queued(FetchPriority::user) > 0 || queues.pumpRunning(FetchPriority::user);
    }
    // Everything the guide asked for has come or was dropped.
    [[nodiscard]] bool idle() {
        return XtreamApi::requestsOnWire() == 0 && xtream()->queues().queued(FetchPriority::user) == 0 &&
               xtream()->queues().queued(FetchPriority::background) == 0 && !anyPumpRuns();
    }

    std::unique_ptr<LiveGuideState> guide;
};

TEST_F(LiveGuideOnPanel, ACategoryChosenWhileTheRowsAroundTheFocusAreFetchedIsAskedForFirst) {
    // The focused channel's guide, then the nearest row's, the first of those asked ahead; the
    // choice comes when nothing is on its way, so whatever is asked after it was sent after it.
    ASSERT_TRUE(pump([&] { return guideAsked(idOf(1)) && XtreamApi::requestsOnWire() == 0; }));
    ASSERT_LT(guidesAsked().size(), std::size_t(LiveGuideState::kGlanceRows))
        << "the rows around the focus were all fetched already";
    const std::size_t chosenAt = panel.hitLog().size();
    const QStringList sources = guide->sourceLabels();
    const auto category = std::find(sources.cbegin(), sources.cend(), u"live category 2"_s);
    ASSERT_NE(category, sources.cend()) << sources.join(u", "_s).toStdString();
    guide->tapSource(int(category - sources.cbegin()));
    ASSERT_TRUE(pump([&] { return userAsking(); }, true)) << "the choice asked nothing";
    // The choice reads the stored copies before it queues its request: a guide sent meanwhile
    // may still be on its way, but none starts once the request waits.
    const Sent queued = sentSoFar();
    const auto listOf = [](const std::vector<PanelHit>& log, std::size_t from) {
        return std::find_if(log.begin() + std::ptrdiff_t(from), log.end(), [](const PanelHit& h) {
            return h.route == "get_live_streams" && h.params.count("category_id") && h.params.at("category_id") == "2";
        });
    };
    // The choice asks for the categories first and then for their channels, again after a read
    // of the stored copies: the clock keeps creeping till then.
    ASSERT_TRUE(pump(
        [&] {
            const auto log = panel.hitLog();
            return listOf(log, chosenAt) != log.end();
        },
        true))
        << "the category's channels were not asked for";
    ASSERT_TRUE(pump([&] { return guide->sourceLabel() == u"live category 2"_s && !guide->loading(); }));
    const auto log = panel.hitLog();
    const auto list = listOf(log, chosenAt);
    EXPECT_LE(guidesBetween(queued.hits, std::size_t(list - log.begin())), queued.onTheirWay)
        << "a guide asked ahead went before the chosen category; asked after the choice: "
        << ::testing::PrintToString(routesFrom(chosenAt));
}

TEST_F(LiveGuideOnPanel, OnlyTheRowsNearTheFocusAreFetchedAndThoseLeftBehindByAFastMoveAreNeverAsked) {
    // Focus on the first channel: its guide and those of the 12 rows below it, nothing further.
    ASSERT_TRUE(pump([&] { return showsNow(LiveGuideState::kGlanceRows) && idle(); }));
    const std::vector<int> first = guidesAsked();
    std::set<int> near;
    for (int row = 0; row <= LiveGuideState::kGlanceRows; ++row) near.insert(idOf(row));
    EXPECT_EQ(std::set<int>(first.begin(), first.end()), near);
    EXPECT_EQ(first.size(), near.size()) << "a guide was asked twice";
    EXPECT_FALSE(showsNow(LiveGuideState::kGlanceRows + 1));

    // A jump to row 30 and straight back, before anything was sent for the rows around it: of
    // those, at most the row the focus touched is asked.
    const std::size_t movedAt = panel.hitLog().size();
    guide->tapChannel(30);
    guide->tapChannel(0);
    ASSERT_TRUE(pump([&] { return idle(); }));
    const std::vector<int> afterMove = guidesAsked(movedAt);
    EXPECT_TRUE(std::all_of(afterMove.begin(), afterMove.end(), [&](int id) { return id == idOf(30); }))
        << "asked after the move: " << ::testing::PrintToString(afterMove);
}

TEST_F(LiveGuideOnPanel, TheChannelTheFocusMovesOntoIsAskedBeforeTheRowsStillWaitingToBeFetched) {
    ASSERT_TRUE(pump([&] { return guideAsked(idOf(1)) && XtreamApi::requestsOnWire() == 0; }));
    ASSERT_FALSE(guideAsked(idOf(8))) << "row 8 was fetched already";
    const std::size_t movedAt = panel.hitLog().size();
    guide->tapChannel(8);
    ASSERT_TRUE(pump([&] { return userAsking(); }, true)) << "the move asked nothing";
    // As with a chosen category, only a guide already sent may come before it.
    const Sent queued = sentSoFar();
    ASSERT_TRUE(pump([&] { return guide->scheduleState() == u"ready"_s && showsNow(8); }));
    const std::vector<int> asked = guidesAsked(queued.hits);
    const auto mine = std::find(asked.begin(), asked.end(), idOf(8));
    ASSERT_NE(mine, asked.end()) << "asked after the move: " << ::testing::PrintToString(guidesAsked(movedAt));
    EXPECT_LE(mine - asked.begin(), queued.onTheirWay)
        << "asked after the move: " << ::testing::PrintToString(guidesAsked(movedAt));
    EXPECT_FALSE(guide->programmeRows()->rows().empty());
}

} // namespace
