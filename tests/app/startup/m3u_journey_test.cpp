// An M3U playlist added the way the add-playlist screen adds it, with a guide address and
// catch-up declared in the file: its list is downloaded once, the guide the grid's priming
// ingests fills the schedules the grid had already read, a past programme plays from the address
// its entry declares, and the next start shows the stored list while the host is down.
#include "app/AppRootFixture.h"
#include "app/FakeEnginePlayers.h"
#include "app/startup/PlayerScreenPresenter.h"
#include "data/domain/Schedules.h"
#include "features/guide/CatchupScreenState.h"
#include "features/guide/EpgGridState.h"
#include "features/onboarding/AddPlaylistController.h"
#include "features/player/FakePlayer.h"
#include "state/live/LiveCells.h"
#include "state/live/ScheduleCells.h"
#include "state/playback/OpenPlayer.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QTimeZone>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>

using namespace tarvo;
using namespace tarvo::test;
using namespace Qt::StringLiterals;

namespace {

constexpr int kJourneyWaitMs = 30'000;

std::string xmltvTime(qint64 epochSeconds) {
    return QDateTime::fromSecsSinceEpoch(epochSeconds, QTimeZone::utc()).toString(u"yyyyMMddHHmmss"_s).toStdString() +
           " +0000";
}

class M3uJourney : public AppRootFixture {
protected:
    void SetUp() override {
        AppRootFixture::SetUp();
        now = Clock::instance().nowSeconds();
        pastStart = now - 5'400;
        const std::string list = "#EXTM3U\n"
                                 "#EXTINF:-1 tvg-id=\"News.One\" group-title=\"News\" catchup=\"append\" "
                                 "catchup-days=\"2\" catchup-source=\"?utc={utc}&lutc={lutc}\",News One\n" +
                                 host.baseUrl() +
                                 "/live/one.m3u8\n"
                                 "#EXTINF:-1 tvg-id=\"sport.two\" group-title=\"Sport\",Sport Two\n" +
                                 host.baseUrl() + "/live/two.ts\n";
        host.route("/list.m3u", FakeResponse::text(list));
        std::string guide = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<tv>\n";
        const auto programme = [&](const char* channel, qint64 from, qint64 to, const char* title) {
            guide += "<programme start=\"" + xmltvTime(from) + "\" stop=\"" + xmltvTime(to) + "\" channel=\"" +
                     channel + "\"><title>" + title + "</title></programme>\n";
        };
        programme("news.one", pastStart, now - 1'800, "Earlier News");
        programme("news.one", now - 1'800, now + 1'800, "News Now");
        programme("news.one", now + 1'800, now + 5'400, "News Next");
        programme("sport.two", now - 1'800, now + 3'600, "Match");
        guide += "</tv>\n";
        // The guide is held until the test lets it go, so the grid reads its schedules before
        // any programme is stored (the server's thread waits, not the test).
        host.route("/guide.xml", [this, guide](const RecordedRequest&) {
            std::unique_lock lock(guideMutex);
            guideGate.wait_for(lock, std::chrono::seconds(30), [this] { return releaseGuide; });
            return FakeResponse::text(guide);
        });
    }
    void TearDown() override {
        letTheGuideGo();
        players.presenter.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        AppRootFixture::TearDown();
    }

    void letTheGuideGo() {
        {
            const std::lock_guard lock(guideMutex);
            releaseGuide = true;
        }
        guideGate.notify_all();
    }
    QString address(const char* path) const {
        return QString::fromStdString(host.baseUrl()) + QString::fromLatin1(path);
    }

    // The form filled in and sent, as the user would.
    void addThroughTheForm() {
        ui::AddPlaylistController form;
        form.componentComplete();
        form.pickType(ui::AddPlaylistController::M3u);
        form.name()->setText(u"My list"_s);
        form.m3uUrl()->setText(address("/list.m3u"));
        form.epgUrl()->setText(address("/guide.xml"));
        ASSERT_TRUE(form.submit());
        ASSERT_TRUE(waitUntil([&] { return shown(u"mainScaffold"_s); }, kJourneyWaitMs))
            << "the gate never moved on: " << form.errorText().toStdString();
    }
    [[nodiscard]] const QList<LiveChannel>* channels() {
        return cells().read(state::liveChannelsProvider, QString()).value();
    }

    FakeHttpServer host;
    std::mutex guideMutex;
    std::condition_variable guideGate;
    bool releaseGuide{false};
    qint64 now{0};
    qint64 pastStart{0};
    FakeEnginePlayers players;
    // Declared last, so it goes first: the handler threads end before the members they read.
    FakeHttpServer::StopGuard stopHostFirst{host};
};

TEST_F(M3uJourney, TheGuideFillsACatchUpProgrammePlaysAndTheNextStartShowsTheStoredListWithTheHostDown) {
    start();
    players.install(cells());
    addThroughTheForm();
    ASSERT_TRUE(waitUntil([&] { return channels() && channels()->size() == 2; }, kJourneyWaitMs)) << "no channels";
    EXPECT_EQ(host.hits("/list.m3u"), 1) << "the list is downloaded once on add";

    // The grid opens before the guide has come: its rows read empty schedules, and its priming
    // starts the ingest of the playlist's guide address.
    features::guide::EpgGridState grid(&cells());
    ASSERT_TRUE(waitUntil([&] { return grid.status() == features::guide::EpgGridState::Showing; }, kJourneyWaitMs));
    ASSERT_EQ(grid.count(), 2);
    const int newsRow = grid.shown().at(0).name() == u"News One"_s ? 0 : 1;
    ASSERT_TRUE(waitUntil([&] { return host.hits("/guide.xml") == 1; }, kJourneyWaitMs)) << "the guide was never asked";
    for (int row : {0, 1}) {
        const LiveChannel& channel = grid.shown().at(row);
        ASSERT_TRUE(waitUntil(
            [&] {
                (void)grid.programmesOf(row);
                return cells().read(state::channelFullScheduleProvider, state::scheduleKeyOf(channel)).hasData();
            },
            kJourneyWaitMs));
        EXPECT_TRUE(grid.programmesOf(row).isEmpty()) << "programmes before the guide came";
    }

    // The ingest ends: now/next and the grid fill without anything being opened again.
    letTheGuideGo();
    EXPECT_TRUE(
        waitUntil([&] { return !grid.programmesOf(newsRow).isEmpty() && !grid.programmesOf(1 - newsRow).isEmpty(); },
                  kJourneyWaitMs))
        << "the grid stayed empty after the guide was stored";
    EXPECT_EQ(host.hits("/guide.xml"), 1);
    const ChannelEpg epg = ChannelEpg::fromProgrammes(grid.programmesOf(newsRow), Clock::instance().nowMs());
    ASSERT_TRUE(epg.now.has_value());
    EXPECT_EQ(epg.now->title(), u"News Now"_s);
    ASSERT_TRUE(epg.next.has_value());
    EXPECT_EQ(epg.next->title(), u"News Next"_s);

    // The catch-up screen of the channel lists the ended programme and plays it from the address
    // its entry declares, through the program's play request.
    const LiveChannel news = grid.shown().at(newsRow);
    EXPECT_TRUE(news.tvArchive());
    features::guide::CatchupScreenState catchup(&cells(), news);
    ASSERT_TRUE(waitUntil([&] { return catchup.phase() == u"ready"_s; }, kJourneyWaitMs))
        << catchup.phase().toStdString();
    catchup.playAt(0, 0);
    ASSERT_TRUE(waitUntil([&] { return !players.engines.empty() && !players.engines.back()->openUrls.isEmpty(); },
                          kJourneyWaitMs))
        << "the past programme never opened";
    // The programme's start, and the moment it was asked for.
    const QString played = players.engines.back()->openUrls.first();
    const QString head = address("/live/one.m3u8?utc=") + QString::number(pastStart) + u"&lutc="_s;
    ASSERT_TRUE(played.startsWith(head)) << played.toStdString();
    EXPECT_GE(played.mid(head.size()).toLongLong(), now) << played.toStdString();
    ASSERT_NE(players.presenter->current(), nullptr);
    EXPECT_EQ(players.presenter->current()->playable().title(), u"Earlier News"_s);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    players.presenter.reset();

    // The next start, the host gone: the stored list, and nothing asked of the host.
    root.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    host.stop();
    const int asked = host.hits("/list.m3u");
    start();
    ASSERT_TRUE(waitUntil([&] { return shown(u"mainScaffold"_s); }, kJourneyWaitMs));
    ASSERT_TRUE(waitUntil([&] { return channels() && channels()->size() == 2; }, kJourneyWaitMs))
        << "the stored list did not show: "
        << (cells().read(state::liveChannelsProvider, QString()).hasError() ? "failed" : "still loading");
    EXPECT_EQ(host.hits("/list.m3u"), asked);
}

} // namespace
