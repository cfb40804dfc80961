// The sports and news hubs in the window the program opens, against the local feeds (the maker's
// archive and news documents, the leagues of the results service and the broadcasters' RSS) and
// a stand-in for the web view's page: the sports hub from its Free Hub card with its headlines,
// results and featured clips, a sport's rows, a clip played in the clip page; the news hub with
// its regions, a live channel played and the row back at its start. Pictures at 1920x1080,
// 1280x720 and right to left.
#include "app/AppRootFixture.h"
#include "app/archive/ArchivePlayerState.h"

#include "data/feeds/FeedClient.h"
#include "fakes/FakeFeedService.h"
#include "state/hub/HubFeed.h"
#include "state/news/NewsFeeds.h"
#include "state/sports/SportsData.h"
#include "youtube_player/FakeYoutubeHost.h"
#include "youtube_player/YoutubePlayerController.h"

#include <QQuickItem>
#include <QTest>

using namespace tarvo;
using namespace tarvo::test;

namespace {

std::string rssOf(const std::string& label, int count) {
    std::string items;
    for (int i = 0; i < count; ++i)
        items += "<item><title>" + label + " headline " + std::to_string(i) + "</title><link>https://l.test/" +
                 std::to_string(i) + "</link><pubDate>Tue, 10 Jun 2025 1" + std::to_string(i) +
                 ":05:00 +0200</pubDate></item>";
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><rss><channel>" + items + "</channel></rss>";
}

class SportsNewsOnScreen : public AppRootFixture {
protected:
    SportsNewsOnScreen() {
        drive.shotPrefix = u"hubs_"_s;
        drive.walkItemTree = true;
        drive.clickWait = 150;
    }
    void SetUp() override {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            GTEST_SKIP() << "needs an X display; ctest runs this under xvfb-run";
        // Stills go to a closed loopback port: nothing leaves the machine.
        youtube::setYoutubeThumbnailHost(u"127.0.0.1"_s);
        AppRootFixture::SetUp();
        state::resetHubFailures();
        feeds.serveDemoHub(60);
        std::string clips = R"({"clips":[)";
        for (int i = 0; i < 14; ++i) {
            const char* category = i < 12 ? "Football" : "Boxing";
            clips += std::string(i ? "," : "") + R"({"id":"sportclip)" + (i < 10 ? "0" : "") + std::to_string(i) +
                     R"(","title":"Great goal )" + std::to_string(i) + R"(","category":")" + category +
                     R"(","subtitle":"Archive FC"})";
        }
        feeds.serve("/api/sportsvod.php", FeedAnswer::json(clips + "]}"));
        for (const state::ResultLeague& league : state::resultLeagues())
            feeds.serve(
                "/api/v1/json/3/eventspastleague.php?id=" + std::to_string(league.id),
                FeedAnswer::json(
                    league.id == 4328 || league.id == 4387
                        ? R"({"events":[{"strEvent":"Reds vs Blues","strHomeTeam":"Reds","strAwayTeam":"Blues",)"
                          R"("intHomeScore":"2","intAwayScore":"2","dateEvent":"2025-04-05","strTime":"15:00:00"},)"
                          R"({"strEvent":"Greens vs Golds","strHomeTeam":"Greens","strAwayTeam":"Golds",)"
                          R"("intHomeScore":3,"intAwayScore":1,"dateEvent":"2025-04-04"}]})"
                        : R"({"events":null})"));
        feeds.serve("/api/news.php", FeedAnswer::json(R"({"live":[
            {"id":"newsLive001","name":"Channel One","country":"United Kingdom"},
            {"id":"newsLive002","name":"Channel Two","country":"India"}],
          "clips":[
            {"id":"newsClip001","title":"Markets rise","source":"Reuters","country":"United Kingdom","published":"2025-06-10T10:00:00Z"},
            {"id":"newsClip002","title":"Monsoon arrives","source":"WION","country":"India","published":"2025-06-10T09:00:00Z"},
            {"id":"newsClip003","title":"Election night","source":"Reuters","country":"India","published":"2025-06-10T08:00:00Z"}]})"));
        feeds.serve("/api/newstv.php", FeedAnswer::json(R"({"channels":[
            {"id":"newsLive001","name":"Channel One","region":"United Kingdom"},
            {"id":"newsLive002","name":"Channel Two","region":"India"},
            {"id":"newsLive003","name":"Channel Three","region":"Europe"}]})"));
        for (const char* path : {"/news/world/rss.xml", "/xml/rss/all.xml", "/rss", "/en/rss", "/rdf/rss-en-world",
                                 "/feeds/rss/world.xml", "/sport/rss.xml", "/sport/rss", "/rss/12040"})
            feeds.serve(path, FeedAnswer::xml(rssOf(path, 3)));
        feeds::setFeedBaseUrlOverride(feeds.baseUrl());
        state::setSportsDbOverride(feeds.baseUrl(), u"3"_s);
        state::setNewsRssBaseOverride(feeds.baseUrl());
    }
    void TearDown() override {
        AppRootFixture::TearDown();
        feeds::setFeedBaseUrlOverride(QString());
        state::setSportsDbOverride(QString());
        state::setNewsRssBaseOverride(QString());
        state::resetHubFailures();
        youtube::setYoutubeThumbnailHost(u"i.ytimg.com"_s);
    }
    [[nodiscard]] app::ArchivePlayerState* clipPage() const {
        QQuickItem* page = item(u"archivePlayerScreen"_s);
        return page ? page->property("player").value<app::ArchivePlayerState*>() : nullptr;
    }
    // The stand-in page says it is ready and playing the clip it was made for.
    void pageReady(const QString& firstId) {
        ASSERT_TRUE(waitUntil([&] { return hosts.last != nullptr && hosts.last->loads > 0; }, 10'000));
        hosts.last->post(u"{\"playerId\":\"%1\",\"Ready\":null,\"StateChange\":1}"_s.arg(
            youtube::YoutubePlayerController::playerIdFor(firstId)));
    }
    [[nodiscard]] bool scripted(const QString& part) const {
        return hosts.last && hosts.last->scripts.join(u'\n').contains(part);
    }
    void openHubTab() {
        if (!moveTo(u"navTab5"_s, Qt::Key_Right, 8)) ASSERT_TRUE(moveTo(u"navTab5"_s, Qt::Key_Left, 8));
        press(Qt::Key_Return);
        // The shelf is laid out again once the service's groups arrive (its cards made anew): act on
        // it after that, or a card found before may be gone when it is clicked.
        ASSERT_TRUE(
            waitUntil([&] { return shown(u"hubSection_Entertainment"_s) && shown(u"hubCard_sports"_s); }, 10'000));
    }

    FakeFeedService feeds;
    FakeHostFactory hosts;
};

} // namespace

TEST_F(SportsNewsOnScreen, TheSportsHubAClipTheNewsHubAndALiveChannel) {
    start();
    activate();
    addPanelPlaylist();
    window->resize(1280, 720);
    ASSERT_TRUE(waitUntil([&] { return focusPath().contains(u"navTab"_s); }, 20'000)) << focusPath().toStdString();
    openHubTab();

    // Sports: its Free Hub card opens the hub; the results of the two leagues that answered, two
    // pages of three, and the featured clips of both categories.
    click(u"hubCard_sports"_s);
    ASSERT_TRUE(waitUntil([&] { return shown(u"sportsHubScreen"_s); }, 10'000));
    ASSERT_TRUE(waitUntil([&] { return shown(u"sportsResult_0"_s) && shown(u"sportsClip_featured:0_3"_s); }, 15'000));
    EXPECT_TRUE(waitUntil([&] { return shown(u"sportsResultDots"_s); }, 10'000)) << "four results: two pages";
    threeShots(u"sports"_s);

    // A result by mouse shows its detail: level scores are a draw.
    click(u"sportsResult_0"_s);
    ASSERT_TRUE(waitUntil([&] { return shown(u"sportsResultDialog"_s); }, 5'000));
    EXPECT_TRUE(shown(u"sportsResultDraw"_s));
    ASSERT_TRUE(focusComesTo(u"sportsResultClose"_s, 5'000)) << focusPath().toStdString();
    press(Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return !shown(u"sportsResultDialog"_s); }, 5'000));

    // A sport's chip by keys shows its rows; the chosen chip keeps the focus.
    for (int i = 0; i < 4 && !focusPath().startsWith(u"sportsChip"_s); ++i) press(Qt::Key_Up);
    ASSERT_TRUE(focusPath().startsWith(u"sportsChip"_s)) << focusPath().toStdString();
    if (!moveTo(u"sportsChip1"_s, Qt::Key_Left, 3)) ASSERT_TRUE(moveTo(u"sportsChip1"_s, Qt::Key_Right, 3));
    press(Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return shown(u"sportsBelt_cat:Football:1"_s); }, 5'000)) << "12 clips: two rows";
    ASSERT_TRUE(focusComesTo(u"sportsChip1"_s, 5'000)) << focusPath().toStdString();

    // A clip by keys plays in the clip page with its whole category beside it.
    ASSERT_TRUE(moveTo(u"sportsClip_cat:Football:0_0"_s, Qt::Key_Down, 3)) << focusPath().toStdString();
    press(Qt::Key_Right);
    press(Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return clipPage() != nullptr; }, 10'000));
    EXPECT_EQ(clipPage()->current().id, u"sportclip01"_s);
    EXPECT_EQ(clipPage()->related().size(), 12);
    pageReady(u"sportclip01"_s);
    ASSERT_TRUE(waitUntil([&] { return clipPage()->started() && clipPage()->playing(); }, 5'000));
    // The id reaches the page as a JSON text, never as script.
    ASSERT_TRUE(waitUntil([&] { return scripted(u"\"videoId\":\"sportclip01\""_s); }, 10'000));
    ASSERT_TRUE(focusComesTo(u"clipRail0"_s, 5'000)) << focusPath().toStdString();
    // The card under the clip playing, by keys, plays it.
    press(Qt::Key_Down);
    press(Qt::Key_Down);
    ASSERT_TRUE(focusPath().startsWith(u"clipCard_2"_s)) << focusPath().toStdString();
    press(Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return clipPage()->current().id != u"sportclip01"_s; }, 5'000));
    EXPECT_TRUE(scripted(u"\"videoId\":\""_s + clipPage()->current().id + u'"'));
    threeShots(u"clip"_s);
    press(Qt::Key_Escape);
    ASSERT_TRUE(waitUntil([&] { return !shown(u"archivePlayerScreen"_s); }, 5'000));
    press(Qt::Key_Escape);
    ASSERT_TRUE(waitUntil([&] { return !shown(u"sportsHubScreen"_s); }, 5'000));

    // News: the chips of the document's regions, the channel list's channels and a rail per outlet.
    ASSERT_TRUE(waitUntil([&] { return shown(u"hubCard_news"_s); }, 5'000));
    click(u"hubCard_news"_s);
    ASSERT_TRUE(waitUntil([&] { return shown(u"newsHubScreen"_s); }, 10'000));
    ASSERT_TRUE(waitUntil([&] { return shown(u"newsChip2"_s) && shown(u"newsLive_2"_s) && shown(u"newsRail_WION"_s); },
                          15'000));
    threeShots(u"news"_s);
    // Asia by mouse: its clips only, in the order their outlets were met.
    click(u"newsChip2"_s);
    ASSERT_TRUE(waitUntil([&] { return !shown(u"newsClip_0_1"_s) && shown(u"newsClip_1_0"_s); }, 5'000));
    EXPECT_TRUE(shown(u"newsRail_WION"_s) && shown(u"newsRail_Reuters"_s));
    // A live channel by keys plays with the row's channels beside it.
    ASSERT_TRUE(moveTo(u"newsLive_0"_s, Qt::Key_Down, 3)) << focusPath().toStdString();
    press(Qt::Key_Right);
    press(Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return clipPage() != nullptr; }, 10'000));
    EXPECT_EQ(clipPage()->current().id, u"newsLive002"_s);
    EXPECT_EQ(clipPage()->related().size(), 3);
    pageReady(u"newsLive002"_s);
    ASSERT_TRUE(waitUntil([&] { return scripted(u"\"videoId\":\"newsLive002\""_s); }, 10'000));
    shots(u"news_channel"_s);
    press(Qt::Key_Escape);
    ASSERT_TRUE(waitUntil([&] { return !shown(u"archivePlayerScreen"_s); }, 5'000));
    ASSERT_TRUE(waitUntil([&] { return focusPath().contains(u"newsHubScreen"_s); }, 5'000))
        << focusPath().toStdString();
}
