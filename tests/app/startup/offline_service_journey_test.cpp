// The program with the maker's web service out of reach (nothing listens at its address): it
// starts, its tabs open, the trending belt falls back to what was watched, a film plays, and the
// service client answers each call at once with a failure or its own value, never a hang.
#include "app/AppRootFixture.h"
#include "app/FakeEnginePlayers.h"
#include "app/scaffold/MainScaffoldState.h"
#include "app/scaffold/ScaffoldTabs.h"
#include "data/api/TarvonetApi.h"
#include "state/app/ServiceCells.h"
#include "state/home/HomePools.h"
#include "state/home/Top10Cells.h"

#include <gtest/gtest.h>

#include <QTcpServer>

using namespace tarvo;
using namespace tarvo::test;
using namespace Qt::StringLiterals;

namespace {

// Runs the real application root against a local port that was opened and closed again, so a
// connection there is refused. The fixture points the service address at that port before the test
// calls start(), and puts fake engines behind the player. One test then goes through tabs, belt
// and player on the same cells, and last hands the API client from those cells to a coroutine.
// That coroutine writes each outcome as text, so a single list comparison checks both the values
// and their order.
constexpr int kOfflineWaitMs = 20'000;

// Writes through raw pointers, so out and done must outlive the coroutine. done is set last: if
// one of the first two calls threw, it would stay false and the waiting test would time out.
QCoro::Task<> callsInto(std::shared_ptr<tarvonet::TarvonetApi> api, tarvonet::LinkInfo link, QStringList* out,
                        bool* done) {
    qint64 stopped = -1;
    QCoro::Task<qint64> stopping = api->stopOtherRecordings(link);
    stopped = co_await std::move(stopping);
    out->append(u"stop-recording=%1"_s.arg(stopped));
    QCoro::Task<tarvonet::RecordingOrders> ordering = api->recordingStopOrdered(link);
    const tarvonet::RecordingOrders orders = co_await std::move(ordering);
    // Counts the named lines plus one for the stop flag, so 0 means that nothing at all was
    // ordered.
    out->append(u"orders=%1"_s.arg(orders.lines.size() + (orders.stop ? 1 : 0)));
    // Unlike the two calls above, sync is expected to report the dead service by throwing, and the
    // kind tells a missing connection from other failures.
    try {
        QCoro::Task<tarvonet::SyncResponse> syncing = api->sync(link);
        co_await std::move(syncing);
        out->append(u"sync answered"_s);
    } catch (const tarvonet::RequestError& e) {
        out->append(e.kind() == tarvonet::FailureKind::connection ? u"sync no connection"_s : u"sync other"_s);
    }
    *done = true;
}

class OfflineServiceJourney : public AppRootFixture {
protected:
    OfflineServiceJourney() { drive.walkItemTree = true; }
    void SetUp() override {
        AppRootFixture::SetUp();
        // Port 0 lets the system pick a free port. The number has to be read before close(),
        // because a server that no longer listens reports port 0.
        QTcpServer closed;
        ASSERT_TRUE(closed.listen(QHostAddress::LocalHost, 0));
        const quint16 port = closed.serverPort();
        closed.close();
        setServiceBaseUrlOverride(u"http://127.0.0.1:%1"_s.arg(port));
    }
    // The presenter goes first, then the deletions it may have posted are delivered, and database
    // writes end before the base fixture takes the application down.
    void TearDown() override {
        players.presenter.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        finishDatabaseWrites();
        AppRootFixture::TearDown();
    }
    FakeEnginePlayers players;
};

} // namespace

TEST_F(OfflineServiceJourney, TheProgramStartsBrowsesAndPlaysWithoutTheService) {
    start();
    addPanelPlaylist();
    players.install(cells());
    ASSERT_TRUE(shows(u"tabPage0"_s, kOfflineWaitMs)) << "Home is not on screen";

    auto* scaffold = item(u"mainScaffold"_s);
    auto* shell = scaffold ? scaffold->property("shellState").value<app::MainScaffoldState*>() : nullptr;
    ASSERT_NE(shell, nullptr);
    // Home comes last because it is already on screen at the start; here it proves the way back.
    const std::pair<app::ScaffoldTabs::Tab, QString> tabs[] = {{app::ScaffoldTabs::Live, u"tabPage1"_s},
                                                               {app::ScaffoldTabs::Movies, u"tabPage2"_s},
                                                               {app::ScaffoldTabs::Series, u"tabPage3"_s},
                                                               {app::ScaffoldTabs::Home, u"tabPage0"_s}};
    for (const auto& [tab, page] : tabs) {
        shell->selectTab(tab);
        EXPECT_TRUE(shows(page, kOfflineWaitMs)) << page.toStdString();
    }
    EXPECT_FALSE(shell->showSplash());

    // The trending belt does not wait on the service: its failure falls back to the line's own films.
    ASSERT_TRUE(waitUntil([&] { return !cells().read(state::top10Provider).isLoading(); }, kOfflineWaitMs));
    // Loading also ends on an error, so the end of loading alone would not prove the fallback.
    EXPECT_TRUE(cells().read(state::top10Provider).hasData()) << "a failure of the service is no error of the belt";

    // A film plays.
    ASSERT_TRUE(waitUntil([&] {
        const auto* films = cells().read(state::allMoviesProvider).value();
        return films && !films->isEmpty();
    }));
    const Movie film = cells().read(state::allMoviesProvider).value()->first();
    playback::Playable playable(
        playback::Playable::Fields{.url = film.streamUrl().value_or(panel.base() + u"/movie/viewer/secret/1.mp4"_s),
                                   .title = film.name(),
                                   .kind = playback::PlayKind::Vod});
    auto opening = state::openPlayer(window, cells(), playable);
    ASSERT_TRUE(waitUntil([&] { return !players.engines.empty() && !players.engines.back()->openUrls.isEmpty(); },
                          kOfflineWaitMs))
        << "the player never opened the film";
    // Sends back() on each poll until no player is current, delivering posted deletions in
    // between; the task from openPlayer must then be ready.
    EXPECT_TRUE(waitUntil([&] {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        if (auto* open = players.presenter->current()) open->back();
        return players.presenter->current() == nullptr;
    }));
    EXPECT_TRUE(waitUntil([&] { return opening.isReady(); }));

    // The client of the running program: each call ends with its failure or its own value.
    QStringList seen;
    bool done = false;
    auto calling = callsInto(cells().read(state::tarvonetApiProvider), tarvonet::LinkInfo{u"0123456789AB"_s, u"k"_s},
                             &seen, &done);
    ASSERT_TRUE(waitUntil([&] { return done; }, kOfflineWaitMs));
    EXPECT_EQ(seen, (QStringList{u"stop-recording=0"_s, u"orders=0"_s, u"sync no connection"_s}));
}
