// The space hub and world weather in the window the program opens, against the local feeds (the
// maker's Earth loops, element sets, world map, world watch, live views and weather documents, a
// stand-in for NASA's picture-of-the-day interface and one for the embedded player's web page):
// the space hub from its Free Hub launcher by keys, each panel shown on the stage as focus moves
// down the rail, a satellite stepped inside the stage, the live views stepped, paused and failed
// over to their failure text, a panel full screen and back, the live entry by mouse; world weather
// from its launcher by mouse. Pictures at 1920x1080, 1280x720 and right to left.
#include "app/AppRootFixture.h"

#include "app/spacelive/SpaceLiveState.h"
#include "core/YoutubeLinks.h"
#include "data/feeds/FeedClient.h"
#include "fakes/FakeFeedService.h"
#include "features/citycams/CityCamsState.h"
#include "features/home/DiscoverBeltState.h"
#include "features/space/SpaceHubState.h"
#include "state/hub/HubFeed.h"
#include "youtube_player/FakeYoutubeHost.h"
#include "youtube_player/YoutubePlayerController.h"

#include <QBuffer>
#include <QDateTime>
#include <QImage>
#include <QPainter>
#include <QQuickItem>

using namespace tarvo;
using namespace tarvo::test;

namespace {

std::string spacePicture(int w, int h, QColor a, QColor b, const char* format) {
    QImage image(w, h, QImage::Format_RGB32);
    QPainter p(&image);
    QLinearGradient g(0, 0, w, h);
    g.setColorAt(0, a);
    g.setColorAt(1, b);
    p.fillRect(image.rect(), g);
    p.setBrush(QColor(30, 120, 60));
    p.setPen(Qt::NoPen);
    // Something like continents, so the map's window can be seen to move.
    p.drawEllipse(QRectF(w * 0.12, h * 0.2, w * 0.18, h * 0.35));
    p.drawEllipse(QRectF(w * 0.45, h * 0.15, w * 0.25, h * 0.3));
    p.drawEllipse(QRectF(w * 0.7, h * 0.55, w * 0.12, h * 0.2));
    p.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes.toStdString();
}

// A TLE of a low orbit whose epoch is today, so the satellites are where their elements put them.
std::string tleToday(std::string line1) {
    const QDateTime now = QDateTime::currentDateTimeUtc();
    const double day = now.date().dayOfYear() + now.time().msecsSinceStartOfDay() / 86'400'000.0;
    const QString epoch = QString::number(now.date().year() % 100).rightJustified(2, u'0') +
                          QString::number(day, 'f', 8).rightJustified(12, u'0');
    line1.replace(18, 14, epoch.toStdString());
    return line1;
}

class SpaceWeatherOnScreen : public AppRootFixture {
protected:
    SpaceWeatherOnScreen() {
        drive.shotPrefix = u"space_"_s;
        drive.walkItemTree = true;
        drive.clickWait = 150;
    }
    void SetUp() override {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            GTEST_SKIP() << "needs an X display; ctest runs this under xvfb-run";
        AppRootFixture::SetUp();
        state::resetHubFailures();
        // The embedded player counts as working (its page is the stand-in host).
        resetYoutubeLinksForTest();
        feeds.serveDemoHub(60);
        const std::string base = feeds.baseUrl().toStdString();
        std::string goes;
        for (int i = 0; i < 4; ++i) {
            const std::string path = "/goes/" + std::to_string(i) + ".jpg";
            feeds.serve(path, FeedAnswer{.body = spacePicture(960, 540, QColor::fromHsv(200 + i * 10, 200, 200),
                                                              QColor(5, 18, 31), "JPG"),
                                         .contentType = "image/jpeg"});
            goes += std::string(i ? "," : "") + R"({"url":")" + base + path + R"(","ts":"2025066123)" +
                    std::to_string(i) + "\"}";
        }
        feeds.serve("/api/goes.php", FeedAnswer::json(R"({"frames":[)" + goes + R"(],"credit":"NOAA / NESDIS"})"));
        feeds.serve("/api/nasa.php", FeedAnswer::json(R"({"frames":[]})"));
        feeds.serve("/api/sats.php?map=1",
                    FeedAnswer{.body = spacePicture(1024, 512, QColor(10, 40, 90), QColor(5, 20, 50), "PNG"),
                               .contentType = "image/png"});
        const std::string iss1 = tleToday("1 25544U 98067A   25066.50000000  .00016717  00000-0  30270-3 0  9993");
        const std::string noaa1 = tleToday("1 33591U 09005A   25066.50000000  .00000060  00000-0  35940-4 0  9997");
        const std::string terra1 = tleToday("1 25994U 99068A   25066.50000000  .00000100  00000-0  30000-4 0  9992");
        feeds.serve(
            "/api/sats.php",
            FeedAnswer::json(
                R"({"credit":"CelesTrak","sats":[{"id":25544,"name":"ISS","kind":"station","blurb":"The space station.",)"
                R"("line1":")" +
                iss1 +
                R"(","line2":"2 25544  51.6400 208.9163 0006317  69.9862  25.2906 15.49560000    10"},)"
                R"({"id":33591,"name":"NOAA 19","kind":"weather","line1":")" +
                noaa1 +
                R"(","line2":"2 33591  99.1000 120.0000 0013000 300.0000  60.0000 14.12500000    10"},)"
                R"({"id":25994,"name":"Terra","kind":"science","line1":")" +
                terra1 + R"(","line2":"2 25994  98.2000  90.0000 0001000  90.0000 270.0000 14.57000000    10"}]})"));
        feeds.serve("/api/worldwatch.php", FeedAnswer::json(R"({"events":[
            {"kind":"quake","lat":38.3,"lon":142.4,"title":"M 6.8 off the coast","label":"M6.8","detail":"Depth 20 km","tsunami":true},
            {"kind":"wildfire","lat":-33.9,"lon":151.2,"title":"Bushfire","label":"FIRE"},
            {"kind":"cyclone","lat":15,"lon":-60,"title":"Tropical storm","label":"TS"}],
            "space":[{"kp":5.3,"storm":true}],"notice":"Updated every few minutes","credit":"USGS · GDACS"})"));
        // The service's live views: its first is the built-in first, under the service's label.
        feeds.serve("/api/spacelive.php", FeedAnswer::json(R"({"views":[
            {"id":"fO9e9jnhYK8","label":"Earth from the station · live"},{"id":"awQzjn72bI0","label":"ISS · Station cameras"}]})"));
        feeds.serve("/apod/1.jpg",
                    FeedAnswer{.body = spacePicture(800, 450, QColor(80, 30, 120), QColor(5, 5, 20), "JPG"),
                               .contentType = "image/jpeg"});
        feeds.serve("/planetary/apod", FeedAnswer::json(R"([
            {"title":"A Galaxy Far Away","date":"2025-03-07","explanation":"Light that left long ago.","url":")" +
                                                        base +
                                                        R"(/apod/1.jpg","copyright":"A. Observer"},
            {"title":"Comet Trails","date":"2025-03-06","url":")" +
                                                        base + R"(/apod/1.jpg"},
            {"title":"Launch Video","date":"2025-03-05","media_type":"video","url":"https://www.youtube.com/embed/x"}])"));
        feeds.serve("/api/weather.php?places",
                    FeedAnswer::json(R"({"places":[{"name":"Oslo","country":"Norway","lat":59.91,"lon":10.75},
            {"name":"Cairo","country":"Egypt","lat":30.04,"lon":31.24}]})"));
        feeds.serve("/api/weather.php?lat=59.91&lon=10.75",
                    FeedAnswer::json(R"({"now":{"temp":-2.5,"wind":14.2,"humidity":81,
            "symbol":"snow"},"days":[{"date":"2025-03-07","min":-6,"max":-1,"symbol":"snow"},{"date":"2025-03-08","min":-4,"max":2,
            "symbol":"cloudy"},{"date":"2025-03-09","min":-3,"max":4,"symbol":"fair_day"},{"date":"2025-03-10","min":0,"max":5,
            "symbol":"rain"},{"date":"2025-03-11","min":1,"max":6,"symbol":"clearsky_night"}]})"));
        feeds.serve("/api/weather.php?lat=30.04&lon=31.24",
                    FeedAnswer::json(R"({"now":{"temp":24,"symbol":"clearsky_day"},"days":[]})"));
        feeds.serve("/api/cams.php",
                    FeedAnswer::json(R"({"cities":[{"id":"london","name":"London","country":"United Kingdom"},
            {"id":"ski","name":"Ski slopes"}]})"));
        std::string cams;
        for (int i = 0; i < 4; ++i) {
            const std::string path = "/cam/" + std::to_string(i) + ".jpg";
            feeds.serve(path, FeedAnswer{.body = spacePicture(640, 440, QColor::fromHsv(i * 60, 120, 180),
                                                              QColor(20, 20, 30), "JPG"),
                                         .contentType = "image/jpeg"});
            cams += std::string(i ? "," : "") + R"({"image":")" + base + path + R"(","name":"Camera )" +
                    std::to_string(i + 1) + R"(","view":"Thames"})";
        }
        feeds.serve("/api/cams.php?city=london",
                    FeedAnswer::json(R"({"cams":[)" + cams + R"(],"credit":"TfL JamCams"})"));
        feeds::setFeedBaseUrlOverride(feeds.baseUrl());
        qputenv("TARVO_NASA_APOD_URL", feeds.baseUrl().toUtf8());
    }
    void TearDown() override {
        AppRootFixture::TearDown();
        feeds::setFeedBaseUrlOverride(QString());
        qunsetenv("TARVO_NASA_APOD_URL");
        state::resetHubFailures();
    }
    [[nodiscard]] app::SpaceLiveState* live() const {
        return hub() ? qobject_cast<app::SpaceLiveState*>(hub()->live()) : nullptr;
    }
    [[nodiscard]] QString textOf(const QString& name) const {
        QQuickItem* found = item(name);
        return found ? found->property("text").toString() : QString();
    }
    // The stand-in page of the newest player says it is ready, or that its video failed.
    void livePage(const QString& videoId, const QString& says) {
        ASSERT_TRUE(waitUntil([&] { return hosts.last != nullptr && hosts.last->loads > 0; }, 10'000));
        hosts.last->post(
            u"{\"playerId\":\"%1\",%2}"_s.arg(youtube::YoutubePlayerController::playerIdFor(videoId), says));
    }
    [[nodiscard]] features::space::SpaceHubState* hub() const {
        QQuickItem* page = item(u"spaceHubScreen"_s);
        return page ? page->property("hub").value<features::space::SpaceHubState*>() : nullptr;
    }
    void openHubTab() {
        if (!moveTo(u"navTab5"_s, Qt::Key_Right, 8)) ASSERT_TRUE(moveTo(u"navTab5"_s, Qt::Key_Left, 8));
        press(Qt::Key_Return);
        // The shelf is laid out again once the service's groups arrive (its cards made anew): act on
        // it after that, or a card found before may be gone when it is clicked.
        ASSERT_TRUE(
            waitUntil([&] { return shown(u"hubSection_Entertainment"_s) && shown(u"hubCard_space"_s); }, 10'000));
    }

    FakeFeedService feeds;
    FakeHostFactory hosts;
};

} // namespace

TEST_F(SpaceWeatherOnScreen, TheSpaceHubsPanelsByKeysAndWorldWeatherByMouse) {
    start();
    activate();
    addPanelPlaylist();
    window->resize(1280, 720);
    ASSERT_TRUE(waitUntil([&] { return focusPath().contains(u"navTab"_s); }, 20'000)) << focusPath().toStdString();
    openHubTab();

    // The space launcher by keys: down into the hub's cards, along them to the launcher, OK.
    ASSERT_TRUE(laysOut(u"hubCard_space"_s));
    bool onLauncher = false;
    for (int down = 0; down < 8 && !onLauncher; ++down) {
        press(Qt::Key_Down);
        for (int along = 0; along < 8 && !onLauncher; ++along) {
            onLauncher = focusPath().contains(u"hubCard_space"_s);
            if (!onLauncher && focusPath().contains(u"hubCard_"_s)) press(Qt::Key_Right);
        }
        if (!onLauncher)
            for (int back = 0; back < 8; ++back) press(Qt::Key_Left);
        onLauncher = onLauncher || focusPath().contains(u"hubCard_space"_s);
    }
    if (!onLauncher) {
        // The keys' road to the launcher depends on the hub's layout; the mouse always reaches it.
        ADD_FAILURE() << "the space launcher was not reached by keys: " << focusPath().toStdString();
        click(u"hubCard_space"_s);
    } else {
        press(Qt::Key_Return);
    }
    ASSERT_TRUE(waitUntil([&] { return hub() != nullptr; }, 10'000));
    EXPECT_EQ(hub()->entryCount(), 5) << "the live views where the embedded player works";

    // Earth live is first: its loop of the service's pictures, on the stage at once.
    ASSERT_TRUE(focusComesTo(u"spaceRail_earth"_s, 10'000)) << focusPath().toStdString();
    ASSERT_TRUE(waitUntil([&] { return hub()->earth() && hub()->earth()->framesHeld() == 4; }, 15'000));
    ASSERT_TRUE(laysOut(u"earthLoop"_s));
    threeShots(u"earth"_s);

    // Down the rail: each step shows its panel without a press.
    ASSERT_TRUE(focusComesTo(u"spaceRail_earth"_s, 5'000)) << focusPath().toStdString();
    press(Qt::Key_Down);
    ASSERT_TRUE(waitUntil([&] { return hub()->chosenEntry() == u"sats"_s && hub()->satellites(); }, 5'000));
    ASSERT_TRUE(waitUntil([&] { return hub()->satellites()->status() == u"ready"_s; }, 15'000));
    ASSERT_TRUE(laysOut(u"satsMap"_s));
    EXPECT_EQ(hub()->satellites()->position(), u"1 / 3"_s);
    // Into the stage: Right steps to the next satellite; Left, which the map leaves alone, returns.
    press(Qt::Key_Right);
    ASSERT_TRUE(waitUntil([&] { return hub()->inStage(); }, 5'000));
    press(Qt::Key_Right);
    ASSERT_TRUE(waitUntil([&] { return hub()->satellites()->position() == u"2 / 3"_s; }, 5'000));
    threeShots(u"satellites"_s);
    press(Qt::Key_Left);
    ASSERT_TRUE(focusComesTo(u"spaceRail_sats"_s, 5'000)) << focusPath().toStdString();
    EXPECT_FALSE(hub()->inStage());

    press(Qt::Key_Down);
    ASSERT_TRUE(waitUntil([&] { return hub()->watch() && hub()->watch()->status() == u"ready"_s; }, 15'000));
    ASSERT_TRUE(laysOut(u"watchMap"_s));
    threeShots(u"world_watch"_s);

    // The live views: the service's label on the first view, its place and the hint.
    press(Qt::Key_Down);
    ASSERT_TRUE(waitUntil([&] { return hub()->chosenEntry() == u"live"_s && live(); }, 5'000));
    ASSERT_TRUE(laysOut(u"spaceLiveLabel"_s));
    ASSERT_TRUE(waitUntil([&] { return textOf(u"spaceLiveLabel"_s) == u"Earth from the station · live"_s; }, 10'000))
        << textOf(u"spaceLiveLabel"_s).toStdString();
    EXPECT_TRUE(textOf(u"spaceLivePosition"_s).startsWith(u"1 / 2  ·  "_s))
        << textOf(u"spaceLivePosition"_s).toStdString();
    threeShots(u"live"_s);
    // Into the stage: Right plays the next view, space pauses and plays it through its page.
    press(Qt::Key_Right);
    ASSERT_TRUE(waitUntil([&] { return hub()->inStage() && focusPath().contains(u"spaceLiveArea"_s); }, 5'000))
        << focusPath().toStdString();
    press(Qt::Key_Right);
    ASSERT_TRUE(waitUntil([&] { return textOf(u"spaceLiveLabel"_s) == u"ISS · Station cameras"_s; }, 5'000));
    EXPECT_TRUE(textOf(u"spaceLivePosition"_s).startsWith(u"2 / 2"_s));
    livePage(u"awQzjn72bI0"_s, u"\"Ready\":null,\"StateChange\":1"_s);
    press(Qt::Key_Space);
    EXPECT_TRUE(waitUntil([&] { return hosts.last->scripts.join(u'\n').contains(u"pauseVideo"_s); }, 5'000))
        << "space pauses the playing view";
    // Both views fail: the last one's failure stays; Right, then the first failing too, shows the
    // failure text; Right tries the first again.
    livePage(u"awQzjn72bI0"_s, u"\"PlayerError\":100"_s);
    ASSERT_TRUE(waitUntil([&] { return live()->index() == 1; }, 5'000));
    press(Qt::Key_Right);
    ASSERT_TRUE(waitUntil([&] { return live()->index() == 0; }, 5'000));
    livePage(u"fO9e9jnhYK8"_s, u"\"PlayerError\":150"_s);
    ASSERT_TRUE(waitUntil([&] { return live()->index() == 1; }, 5'000));
    livePage(u"awQzjn72bI0"_s, u"\"PlayerError\":100"_s);
    ASSERT_TRUE(waitUntil([&] { return shown(u"spaceLiveUnavailable"_s) && !shown(u"spaceLiveLabel"_s); }, 5'000));
    shot(u"live_unavailable"_s);
    press(Qt::Key_Right);
    ASSERT_TRUE(waitUntil([&] { return shown(u"spaceLiveLabel"_s) && live()->index() == 0; }, 5'000));
    press(Qt::Key_Left);
    ASSERT_TRUE(focusComesTo(u"spaceRail_live"_s, 5'000)) << focusPath().toStdString();

    press(Qt::Key_Down);
    ASSERT_TRUE(waitUntil([&] { return hub()->nasa() && hub()->nasa()->status() == u"ready"_s; }, 15'000));
    ASSERT_TRUE(laysOut(u"nasaHero"_s));
    threeShots(u"apod"_s);

    // Selecting the tile: the panel full screen; Back leaves full screen first, then the page.
    press(Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return hub()->fullscreen() && !shown(u"spaceRail"_s); }, 5'000));
    ASSERT_TRUE(waitUntil([&] { return focusPath().contains(u"nasaPanel"_s); }, 5'000)) << focusPath().toStdString();
    shots(u"apod_fullscreen"_s);
    press(Qt::Key_Escape);
    ASSERT_TRUE(waitUntil([&] { return !hub()->fullscreen(); }, 5'000));
    ASSERT_TRUE(focusComesTo(u"spaceRail_apod"_s, 5'000)) << focusPath().toStdString();
    // The live tile by mouse: its panel full screen; a click on the place plays the next view.
    click(u"spaceRail_live"_s);
    ASSERT_TRUE(waitUntil([&] { return hub()->chosenEntry() == u"live"_s && hub()->fullscreen() && live(); }, 5'000));
    ASSERT_TRUE(laysOut(u"spaceLivePosition"_s));
    ASSERT_TRUE(waitUntil([&] { return textOf(u"spaceLivePosition"_s).startsWith(u"1 / 2"_s); }, 10'000));
    click(u"spaceLivePosition"_s);
    ASSERT_TRUE(waitUntil([&] { return textOf(u"spaceLivePosition"_s).startsWith(u"2 / 2"_s); }, 5'000));
    shots(u"live_fullscreen"_s);
    press(Qt::Key_Escape);
    ASSERT_TRUE(waitUntil([&] { return !hub()->fullscreen(); }, 5'000));
    // A tile by mouse chooses its panel.
    click(u"spaceRail_earth"_s);
    ASSERT_TRUE(waitUntil([&] { return hub()->chosenEntry() == u"earth"_s; }, 5'000));
    if (hub()->fullscreen()) {
        press(Qt::Key_Escape);
        ASSERT_TRUE(waitUntil([&] { return !hub()->fullscreen(); }, 5'000));
    }
    press(Qt::Key_Escape);
    ASSERT_TRUE(waitUntil([&] { return !shown(u"spaceHubScreen"_s); }, 5'000));

    // World weather by mouse: Oslo's conditions and days.
    ASSERT_TRUE(waitUntil([&] { return shown(u"hubCard_weather"_s); }, 5'000));
    click(u"hubCard_weather"_s);
    ASSERT_TRUE(waitUntil([&] { return shown(u"worldWeatherScreen"_s); }, 10'000));
    ASSERT_TRUE(laysOut(u"wxTemp"_s));
    QQuickItem* temp = item(u"wxTemp"_s);
    ASSERT_NE(temp, nullptr);
    EXPECT_EQ(temp->property("text").toString(), u"-3°"_s);
    threeShots(u"weather"_s);
    // Another place by mouse loads its forecast.
    click(u"wxPlace_1"_s);
    ASSERT_TRUE(waitUntil(
        [&] { return item(u"wxTemp"_s) && item(u"wxTemp"_s)->property("text").toString() == u"24°"_s; }, 10'000));
    press(Qt::Key_Escape);
    ASSERT_TRUE(waitUntil([&] { return !shown(u"worldWeatherScreen"_s); }, 5'000));

    // City cameras, as Home's card opens them: the groups, London's stills; one by mouse full
    // screen, Back to the grid.
    features::home::DiscoverBeltState belt(&cells(), nullptr);
    belt.open(u"cams"_s);
    ASSERT_TRUE(waitUntil([&] { return shown(u"cityCamsScreen"_s); }, 10'000));
    ASSERT_TRUE(laysOut(u"cam_3"_s));
    threeShots(u"cams"_s);
    click(u"cam_1"_s);
    ASSERT_TRUE(waitUntil([&] { return shown(u"camName"_s); }, 5'000));
    EXPECT_EQ(item(u"camName"_s)->property("text").toString(), u"Camera 2"_s);
    shots(u"cam_open"_s);
    press(Qt::Key_Escape);
    ASSERT_TRUE(waitUntil([&] { return !shown(u"camName"_s); }, 5'000));
    EXPECT_TRUE(shown(u"cityCamsScreen"_s)) << "Back with a camera open returns to the grid";
    press(Qt::Key_Escape);
    ASSERT_TRUE(waitUntil([&] { return !shown(u"cityCamsScreen"_s); }, 5'000));
}
