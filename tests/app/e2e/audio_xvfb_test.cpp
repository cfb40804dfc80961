// Radio, podcasts and audiobooks in the window the program opens, against the local radio
// directory, podcast search and feed, audiobook catalogue and chapter feed, and loopback MP3
// streams played by libmpv with no sound device: the Radio tab with its stations, a station played
// and left by keys, a genre and a letter chosen by mouse, a podcast episode from the Free Hub's
// launcher, paused and resumed, left and opened again, and a book's chapter with the next one
// chosen.
// Pictures at 1920x1080, 1280x720 and right to left.
#include "app/AppRootFixture.h"
#include "core/i18n/LocaleController.h"

#include "data/feeds/FeedClient.h"
#include "fakes/FakeFeedService.h"
#include "features/audio/AudioPlayerState.h"
#include "features/audio/PodcastFeeds.h"
#include "features/audio/RadioDirectory.h"
#include "state/hub/HubFeed.h"
#include "state/playback/PlayerServices.h"
#include "support/FakeHttpServer.h"
#include "support/MediaFixtures.h"

#include <QFile>
#include <QQuickItem>
#include <QTest>

using namespace tarvo;
using namespace tarvo::test;

namespace {

// Drives the program's window through its audio screens by key presses and clicks, against two
// loopback servers: one answers catalogue, search and feed requests, the other delivers the MP3
// bytes those answers point to. SetUp directs the program to them before the test opens the
// window, and TearDown undoes these process-wide settings. The test walks one window through
// radio, podcasts and audiobooks in turn, so each part starts from the screen the last one left.
// Items are found by object name, and what plays is read from the player page's state object.
class AudioOnScreen : public AppRootFixture {
protected:
    AudioOnScreen() {
        drive.shotPrefix = u"audio_"_s;
        drive.walkItemTree = true;
        drive.clickWait = 150;
    }
    void SetUp() override {
        // GoogleTest still calls TearDown after a skip here, so TearDown must not rely on anything
        // the rest of SetUp does.
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            GTEST_SKIP() << "needs an X display; ctest runs this under xvfb-run";
        AppRootFixture::SetUp();
        qputenv("TARVO_AUDIO_OUTPUT", "null");
        qputenv(features::audio::kRadioUrlVariable, feeds.baseUrl().toUtf8());
        qputenv(features::audio::kPodcastsUrlVariable, feeds.baseUrl().toUtf8());
        // Reset here and again in TearDown, so that failures noted by one test do not carry over
        // into another.
        state::resetHubFailures();
        feeds.serveDemoHub(20);
        feeds::setFeedBaseUrlOverride(feeds.baseUrl());

        QFile tone(media::mp3(30));
        ASSERT_TRUE(tone.open(QIODevice::ReadOnly));
        FakeResponse stream;
        stream.body = tone.readAll().toStdString();
        stream.contentType = "audio/mpeg";
        // The station is paced like a live stream: 2'000 bytes every 500 ms is 4'000 bytes a
        // second, or 32 kbit/s, the bitrate its directory entry gives. A chunked answer also
        // carries no length.
        stream.chunked = true;
        stream.chunkSize = 2'000;
        stream.chunkDelayMs = 500;
        media.route("/live.mp3", stream);
        // The same audio without chunks or delay, so episodes and chapters arrive as an ordinary
        // file.
        FakeResponse file;
        file.body = stream.body;
        file.contentType = "audio/mpeg";
        media.route("/episode.mp3", file);

        const std::string base = media.baseUrl();
        // Ten stations share one route and differ only in the query: entry 3 is "Station 3" at
        // /live.mp3?s=3. Entry 0 alone has a name that starts with a digit, which the letter
        // filter in the test depends on.
        std::string stations = "[";
        for (int i = 0; i < 10; ++i)
            stations += std::string(i ? "," : "") + R"({"name":")" +
                        (i == 0 ? std::string("1LIVE") : "Station " + std::to_string(i)) + R"(","url":")" + base +
                        "/live.mp3?s=" + std::to_string(i) + R"(","codec":"MP3","bitrate":32,"country":"Germany"})";
        feeds.serve("/json/stations/topclick/80", FeedAnswer::json(stations + "]"));
        // A valid answer with no stations, not an error, so the page has to show its empty state.
        feeds.serve("/json/stations/bytagexact/jazz", FeedAnswer::json("[]"));
        // The answers form a chain: this search result names /feed.xml on the same server, and
        // that feed's one episode names /episode.mp3 on the media server.
        feeds.serve("/search", FeedAnswer::json(R"({"results":[{"collectionId":1,"collectionName":"Morning Talk",
            "artistName":"Loopback Radio","feedUrl":")" +
                                                feeds.baseUrl().toStdString() + R"(/feed.xml","genres":["News"]}]})"));
        feeds.serve("/api/audiobooks.php", FeedAnswer::json(R"({"books":[{"id":"1","title":"Three Parts",
            "description":"A short book in three chapters.","language":"English","totaltime":"0:00:06",
            "authors":[{"first_name":"Ada","last_name":"Loop"}],"url_rss":")" +
                                                            feeds.baseUrl().toStdString() + R"(/book.rss"}]})"));
        // Three chapters are the fewest that give one with a neighbour on both sides. The query
        // keeps their addresses distinct although the audio is the same.
        std::string chapters = "<rss><channel>";
        for (int i = 1; i <= 3; ++i)
            chapters += "<item><title>Chapter " + std::to_string(i) + "</title><enclosure url=\"" + base +
                        "/episode.mp3?c=" + std::to_string(i) + "\"/></item>";
        feeds.serve("/book.rss", FeedAnswer::xml(chapters + "</channel></rss>"));
        feeds.serve("/feed.xml",
                    FeedAnswer::xml(R"(<?xml version="1.0"?><rss><channel><item><title>Episode one</title>)"
                                    R"(<enclosure url=")" +
                                    base +
                                    R"(/episode.mp3"/>)"
                                    R"(<pubDate>Tue, 5 Mar 2024 10:00:00 GMT</pubDate></item></channel></rss>)"));
    }
    void TearDown() override {
        // The program is taken down first, so it is not running while its addresses and output
        // setting change back.
        AppRootFixture::TearDown();
        feeds::setFeedBaseUrlOverride(QString());
        state::resetHubFailures();
        qunsetenv("TARVO_AUDIO_OUTPUT");
        qputenv(features::audio::kRadioUrlVariable, radioBefore);
        qputenv(features::audio::kPodcastsUrlVariable, podcastsBefore);
    }
    // Looked up anew on each call, because every opening of the player has its own page; the
    // result is null while no page is there.
    [[nodiscard]] features::audio::AudioPlayerState* player() const {
        QQuickItem* page = item(u"audioPlayerScreen"_s);
        return page ? page->property("player").value<features::audio::AudioPlayerState*>() : nullptr;
    }
    // Can be polled before the page exists: without a player it is false, and it needs both a
    // started session and a playing state.
    [[nodiscard]] bool sounding() const {
        auto* p = player();
        return p && p->session().started() && p->playing();
    }

    // The servers are members, so they outlive TearDown and are still there while the program
    // shuts down.
    FakeFeedService feeds;
    FakeHttpServer media;
    // Member initialisers run before SetUp, so these hold the values from before SetUp overwrites
    // them.
    const QByteArray radioBefore = qgetenv(features::audio::kRadioUrlVariable);
    const QByteArray podcastsBefore = qgetenv(features::audio::kPodcastsUrlVariable);
};

} // namespace

TEST_F(AudioOnScreen, TheRadioTabAStationAndAPodcastEpisodeLeftAndResumed) {
    openWithPanel();
    // The Radio tab by keys: the most clicked stations.
    if (!moveTo(u"navTab4"_s, Qt::Key_Right, 8)) {
        // The focus may start on either side of the tab, so the bar is walked right first and then
        // left.
        ASSERT_TRUE(moveTo(u"navTab4"_s, Qt::Key_Left, 8));
    }
    press(Qt::Key_Return);
    // Tile 9 is the last of the ten stations, so its presence means the whole list has been laid
    // out.
    ASSERT_TRUE(laysOut(u"radioStation_9"_s)) << "the stations never showed";
    press(Qt::Key_Down);
    ASSERT_TRUE(focusComesTo(u"radioGenre_0"_s, 5'000))
        << "Down into the tab lands on the genres, not " << focusPath().toStdString();
    threeShots(u"radio_tab"_s);

    // A station by keys: Down through the search field and the letters to the first tile.
    ASSERT_TRUE(moveTo(u"radioStation_0"_s, Qt::Key_Down, 6)) << focusPath().toStdString();
    press(Qt::Key_Return);
    ASSERT_TRUE(laysOut(u"audioPlayPause"_s));
    ASSERT_TRUE(waitUntil([&] { return sounding(); }, 20'000)) << "the station never played";
    EXPECT_EQ(player()->title(), u"1LIVE"_s);
    // What plays may be published a little after the sound starts, so it is awaited; the assertion
    // also guards the dereference below.
    ASSERT_TRUE(waitUntil([&] { return cells().read(state::nowWatchingProvider).has_value(); }, 5'000));
    EXPECT_EQ(cells().read(state::nowWatchingProvider)->title, u"📻 1LIVE"_s);
    threeShots(u"radio_player"_s);
    press(Qt::Key_Escape);
    ASSERT_TRUE(waitUntil([&] { return !shown(u"audioPlayerScreen"_s); }, 10'000));
    EXPECT_FALSE(cells().read(state::nowWatchingProvider)) << "leaving the player ends what plays";

    // By mouse: the letter "#" keeps 1LIVE only; an empty genre offers a retry.
    ASSERT_TRUE(laysOut(u"radioLetter_1"_s));
    click(u"radioLetter_1"_s);
    // Both conditions are needed: an emptied list would lack the second tile as well.
    ASSERT_TRUE(waitUntil([&] { return shown(u"radioStation_0"_s) && !shown(u"radioStation_1"_s); }, 5'000));
    click(u"radioLetter_0"_s);
    ASSERT_TRUE(laysOut(u"radioGenre_5"_s));
    click(u"radioGenre_5"_s);
    ASSERT_TRUE(laysOut(u"audioTryAgain"_s)) << "an empty genre shows its message with a retry";

    // A podcast episode from the Free Hub's launcher.
    auto opening = cells().read(state::openHubFeatureProvider)(u"podcasts"_s);
    ASSERT_TRUE(laysOut(u"podcastsGrid_0"_s)) << "the podcasts never showed";
    threeShots(u"podcasts"_s);
    click(u"podcastsGrid_0"_s);
    ASSERT_TRUE(laysOut(u"podcastEpisode_0"_s));
    threeShots(u"podcast_detail"_s);
    // No move comes before this key, so it also relies on the first episode having focus when the
    // page opens.
    press(Qt::Key_Return);
    ASSERT_TRUE(laysOut(u"audioPlayPause"_s));
    ASSERT_TRUE(waitUntil([&] { return sounding(); }, 20'000)) << "the episode never played";
    EXPECT_EQ(cells().read(state::nowWatchingProvider)->title, u"🎧 Episode one"_s);
    // Paused and resumed with the play button, by key and by mouse.
    ASSERT_TRUE(focusComesTo(u"audioPlayPause"_s, 5'000)) << focusPath().toStdString();
    press(Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return player() && !player()->playing(); }, 5'000));
    // The position is kept because a playing flag alone would not show that the audio moves on
    // after the pause.
    const double pausedAt = player()->positionMs();
    click(u"audioPlayPause"_s);
    ASSERT_TRUE(waitUntil([&] { return player() && player()->positionMs() > pausedAt; }, 10'000))
        << "the episode did not go on";
    threeShots(u"podcast_player"_s);
    // Left and opened again: it plays again.
    press(Qt::Key_Escape);
    ASSERT_TRUE(waitUntil([&] { return !shown(u"audioPlayerScreen"_s); }, 10'000));
    ASSERT_TRUE(laysOut(u"podcastEpisode_0"_s));
    click(u"podcastEpisode_0"_s);
    ASSERT_TRUE(waitUntil([&] { return sounding(); }, 20'000)) << "the episode did not play again";
    // The episode was opened twice. The count is a lower bound, since a player may ask for one
    // file more than once, and no chapter has used this route yet.
    EXPECT_GE(media.hits("/episode.mp3"), 2);
    press(Qt::Key_Escape);
    ASSERT_TRUE(waitUntil([&] { return !shown(u"audioPlayerScreen"_s); }, 10'000));

    // An audiobook's second chapter: the player offers the chapters on either side.
    auto books = cells().read(state::openHubFeatureProvider)(u"audiobooks"_s);
    ASSERT_TRUE(laysOut(u"audiobooksGrid_0"_s)) << "the catalogue never showed";
    threeShots(u"audiobooks"_s);
    click(u"audiobooksGrid_0"_s);
    ASSERT_TRUE(laysOut(u"audiobookChapter_2"_s));
    threeShots(u"audiobook_detail"_s);
    QQuickItem* heading = item(u"audiobookChaptersHeading"_s);
    ASSERT_NE(heading, nullptr);
    EXPECT_EQ(heading->property("text").toString(), u"Chapters · 3"_s);
    {
        // Right to left the chapter's title keeps its room between the number and the play mark.
        i18n::LocaleController& locale = i18n::LocaleController::instance();
        const QString chosen = locale.chosenCode();
        locale.setLanguage(u"ar"_s);
        settle(400);
        QQuickItem* title = nullptr;
        // The title is picked out by its type and exact text among all the row's descendants,
        // which include the number and the play mark.
        for (QQuickItem* t : item(u"audiobookChapter_0"_s)->findChildren<QQuickItem*>())
            if (t->inherits("QQuickText") && t->property("text").toString() == u"Chapter 1"_s) title = t;
        ASSERT_NE(title, nullptr);
        EXPECT_GT(title->width(), 200.0);
        locale.setLanguage(chosen);
        settle(400);
    }
    // Row names count from 0, so this is Chapter 2, the middle one, with a neighbour on both
    // sides.
    click(u"audiobookChapter_1"_s);
    ASSERT_TRUE(waitUntil([&] { return sounding(); }, 20'000)) << "the chapter never played";
    EXPECT_EQ(player()->subtitle(), u"Chapter 2"_s);
    EXPECT_TRUE(player()->hasPrevious() && player()->hasNext());
    threeShots(u"audiobook_player"_s);
    click(u"audioNext"_s);
    // Sound alone would not do, as Chapter 2 may still be playing just after the click; the
    // subtitle has to change as well.
    ASSERT_TRUE(waitUntil([&] { return player() && player()->subtitle() == u"Chapter 3"_s && sounding(); }, 20'000));
    // Chapter 3 ends the list, so there is nothing further to offer.
    EXPECT_FALSE(player()->hasNext());
    press(Qt::Key_Escape);
    ASSERT_TRUE(waitUntil([&] { return !shown(u"audioPlayerScreen"_s); }, 10'000));
}
