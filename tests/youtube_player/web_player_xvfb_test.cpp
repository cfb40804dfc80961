// The embedded player through a real Qt WebEngine under Xvfb. YouTube cannot be reached here: a
// loopback server plays the video service, serving a stand-in of its player API script that
// speaks the same events (ready, state changes, errors, current time) and a stand-in embed frame.

#include "youtube_player/WebEngineHost.h"
#include "youtube_player/YoutubePlayerController.h"
#include "youtube_player/YoutubeSetup.h"

#include "core/YoutubeLinks.h"
#include "support/Async.h"
#include "support/FakeClock.h"
#include "support/FakeHttpServer.h"
#include "support/QmlHarness.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QQmlExtensionPlugin>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <clocale>
#include <memory>

// A statically linked QML plugin has to be referenced from the program, otherwise the import in
// the pages below would not find the module.
Q_IMPORT_QML_PLUGIN(TarvoTV_YoutubePlayerPlugin)

using namespace tarvo;
using namespace tarvo::youtube;
using namespace tarvo::test;

namespace {

// The video service's player API as the page sees it, reduced to what the page uses.
const char* kStandInApi = R"JS(
window.YT = { Player: function (elementId, options) {
  var self = this, events = options.events || {};
  self.time = 0; self.videoId = ""; self.state = -1;
  var frame = document.createElement("iframe");
  frame.src = options.host + "/embed/stand-in";
  frame.style.cssText = "width:100%;height:100%;border:0";
  document.getElementById(elementId).appendChild(frame);
  function state(code) { self.state = code; if (events.onStateChange) events.onStateChange({ data: code }); }
  self.loadVideoById = function (o) {
    self.videoId = o.videoId; self.time = o.startSeconds || 0;
    if (o.videoId === "leaveLeave1") {
      var foreign = document.createElement("iframe");
      foreign.src = "%OTHER%/frame";
      document.body.appendChild(foreign);
      setTimeout(function () { location.href = options.host + "/elsewhere"; }, 200);
      return;
    }
    state(-1);
    setTimeout(function () {
      if (o.videoId === "brokenVideo") { if (events.onError) events.onError({ data: 150 }); return; }
      state(1);
    }, 30);
  };
  self.playVideo = function () { state(1); };
  self.pauseVideo = function () { state(2); };
  self.stopVideo = function () {
    // Synchronous, so the server has seen it by the time the command returns.
    try { var x = new XMLHttpRequest(); x.open("GET", options.host + "/stopped?id=" + self.videoId, false); x.send(); } catch (e) {}
    state(5);
  };
  self.seekTo = function (s) { self.time = s; };
  self.getCurrentTime = function () { return self.time; };
  self.getDuration = function () { return 120.5; };
  self.getVideoLoadedFraction = function () { return 0.5; };
  self.getPlaybackQuality = function () { return "hd720"; };
  self.getVideoData = function () { return { video_id: self.videoId, author: "Stand-in", title: "Clip " + self.videoId }; };
  self.loadModule = function () {}; self.unloadModule = function () {};
  setTimeout(function () { if (events.onReady) events.onReady({ target: self }); }, 20);
} };
if (window.onYouTubeIframeAPIReady) window.onYouTubeIframeAPIReady();
)JS";

// Two views side by side, so one page can show two controllers at once. The aliases let the test
// hand over the controllers as initial properties of the root. The second view is given a 320 by
// 360 place but a 9:16 ratio, so its picture has to be narrower than the place.
const QByteArray kPage = R"(
import QtQuick
import TarvoTV.YoutubePlayer
Item {
    width: 1280; height: 720
    property alias first: one.controller
    property alias second: two.controller
    YoutubePlayer { id: one; objectName: "one"; width: 640; height: 360 }
    YoutubePlayer { id: two; objectName: "two"; x: 640; width: 320; height: 360; aspectRatio: 9 / 16 }
}
)";

// Each test gets its own page folder and two loopback servers, one for the video service and one
// for a foreign site. SetUp points the player at the first server; a test then creates its
// controllers and calls show or loads its own page.
struct WebPlayer : ::testing::Test {
    QTemporaryDir appData;
    FakeHttpServer service;
    // Another site: neither the page nor a frame of it may load anything from here.
    FakeHttpServer other;
    std::unique_ptr<QmlHarness> harness;

    // Runs once, before the first test of the suite, so controllers made by the tests get web
    // engine hosts.
    static void SetUpTestSuite() { WebEngineHost::install(); }

    void SetUp() override {
        // The page directory is derived from this variable, so the player's page files land in the
        // temporary folder and are removed with it.
        qputenv("LOCALAPPDATA", appData.path().toUtf8());
        std::string api = kStandInApi;
        // The foreign address is known only once that server exists, so the script carries a
        // seven-character placeholder that is replaced here. Only the first occurrence is
        // replaced, and the script has just one.
        api.replace(api.find("%OTHER%"), 7, other.baseUrl());
        service.route("/iframe_api", FakeResponse{200, api, "text/javascript"});
        other.route("/frame", FakeResponse{200, "<html><body>other site</body></html>", "text/html"});
        service.route(
            "/embed/stand-in",
            FakeResponse{
                200,
                "<html><body style='background:#2a6;color:#fff;font:48px sans-serif'>stand-in player</body></html>",
                "text/html"});
        service.route("/stopped", FakeResponse::text("ok"));
        // Both settings are made before any test body creates a controller, so the page takes its
        // script and its embed frame from the loopback server.
        setYoutubeEmbedOrigin(QString::fromStdString(service.baseUrl()));
        setYoutubeApiScript(QString::fromStdString(service.baseUrl()) + QStringLiteral("/iframe_api"));
    }

    // Runs after the test body has returned, so controllers held by the test's locals are already
    // destroyed when the views go. The servers are fixture members and still exist at this point.
    void TearDown() override { harness.reset(); }

    // The second controller is passed on only when there is one; otherwise the second view stays
    // without a controller.
    void show(YoutubePlayerController* first, YoutubePlayerController* second = nullptr) {
        harness = std::make_unique<QmlHarness>(QSize(1280, 720));
        QVariantMap props{{QStringLiteral("first"), QVariant::fromValue<QObject*>(first)}};
        if (second) props.insert(QStringLiteral("second"), QVariant::fromValue<QObject*>(second));
        ASSERT_TRUE(harness->loadData(kPage, QUrl(QStringLiteral("qrc:/harness/Page.qml")), props))
            << harness->errors().toStdString();
    }

    // Starting a real web engine can be slow, so the limit is generous. A condition that is met
    // early ends the wait early.
    static bool until(const std::function<bool()>& done) { return waitUntil(done, 20'000); }
};

// Runs two controllers at once, so a report delivered to the wrong one would show up as a wrong
// video id or state.
TEST_F(WebPlayer, PlaysThroughTheStandInAndDispatchesByPlayerId) {
    std::unique_ptr<YoutubePlayerController> a(YoutubePlayerController::fromVideoId(QStringLiteral("aaaaaaaaaaa")));
    std::unique_ptr<YoutubePlayerController> b(
        YoutubePlayerController::fromVideoId(QStringLiteral("bbbbbbbbbbb"), YoutubePlayerParams::shorts()));
    show(a.get(), b.get());
    ASSERT_TRUE(until([&] { return a->value().playerState == PlayerState::playing; }));
    ASSERT_TRUE(until([&] { return b->value().playerState == PlayerState::playing; }));
    // Each controller took only its own page's reports.
    ASSERT_TRUE(
        until([&] { return !a->value().metaData.videoId.isEmpty() && !b->value().metaData.videoId.isEmpty(); }));
    EXPECT_EQ(a->value().metaData, (YoutubeMetaData{QStringLiteral("aaaaaaaaaaa"), QStringLiteral("Clip aaaaaaaaaaa"),
                                                    QStringLiteral("Stand-in"), 120'500}));
    EXPECT_EQ(b->value().metaData.videoId, QStringLiteral("bbbbbbbbbbb"));
    EXPECT_FALSE(a->loading());
    // Passes at once if the loading cover is already gone. Only if it is still shown does the
    // right-hand side run, giving it up to 20 seconds to disappear.
    EXPECT_FALSE(harness->item(QStringLiteral("one"))->property("loadingShown").toBool() &&
                 !until([&] { return !harness->item(QStringLiteral("one"))->property("loadingShown").toBool(); }));
    // A 9:16 view is as wide as 9/16 of its height.
    harness->settle(500);
    const QImage shot = harness->snap(QStringLiteral("youtube_two_players"));
    ASSERT_FALSE(shot.isNull());
    // The 9:16 player is as wide as 9/16 of its height, centred in its 320 px wide place.
    int pictureWidth = 0;
    // Counts the picture's pixels along row 200 of the second view's place, x from 640 to 959. The
    // embed frame's background #2a6 has a green value of 170 and its white text 255, so both are
    // above the limit of 120.
    for (int x = 640; x < 960; ++x) pictureWidth += shot.pixelColor(x, 200).green() > 120 ? 1 : 0;
    // In whole numbers 360 * 9 / 16 is 202 (202.5 cut off), and two pixels either way are allowed
    // for rounding and edges.
    EXPECT_NEAR(pictureWidth, 360 * 9 / 16, 2);

    // Commands reach the page and answers come back.
    await(a->pauseVideo());
    ASSERT_TRUE(until([&] { return a->value().playerState == PlayerState::paused; }));
    // The pause went to the first player only; the second must not have followed.
    EXPECT_EQ(b->value().playerState, PlayerState::playing);
    await(a->seekTo(42.5));
    EXPECT_DOUBLE_EQ(await(a->currentTime()), 42.5);
    // The spy is created after the seek, so only a position report that arrives later can satisfy
    // the wait: 42.5 seconds as 42,500 milliseconds.
    QSignalSpy positions(a.get(), &YoutubePlayerController::videoStateChanged);
    ASSERT_TRUE(until([&] { return !positions.isEmpty() && positions.last()[0].toLongLong() == 42'500; }));
    EXPECT_EQ(service.hits("/elsewhere"), 0);
}

TEST_F(WebPlayer, ErrorsMapAndCloseStopsThePlayer) {
    std::unique_ptr<YoutubePlayerController> c(YoutubePlayerController::fromVideoId(QStringLiteral("brokenVideo")));
    show(c.get());
    ASSERT_TRUE(until([&] { return c->value().error == YoutubeError::sameAsNotEmbeddable; }));
    EXPECT_TRUE(c->loading());
    auto* host = qobject_cast<WebEngineHost*>(c->host());
    ASSERT_NE(host, nullptr);
    // Taken while the host is alive, because closing the controller disposes of it and the path is
    // needed afterwards.
    const QString page = host->pageFile();
    EXPECT_TRUE(QFile::exists(page));
    // The file name joins the player id and the host's serial number, so two hosts for the same
    // video do not share a file.
    EXPECT_TRUE(page.endsWith(QStringLiteral("youtube_brokenVideo_%1.html").arg(host->serial())));
    await(c->close());
    EXPECT_TRUE(c->closed());
    EXPECT_EQ(service.hits("/stopped"), 1);
    // The page file goes with its host.
    EXPECT_FALSE(QFile::exists(page));
}

TEST_F(WebPlayer, RefusesNavigationAwayFromThePlayer) {
    std::unique_ptr<YoutubePlayerController> c(YoutubePlayerController::fromVideoId(QStringLiteral("leaveLeave1")));
    auto* host = qobject_cast<WebEngineHost*>(c->host());
    ASSERT_NE(host, nullptr);
    // The spy is attached before the page is shown, so no early refusal is missed.
    QSignalSpy refused(host, &WebEngineHost::refusedNavigation);
    show(c.get());
    ASSERT_TRUE(until([&] {
        // Searches the whole list, since the two refusals may arrive in either order.
        return std::any_of(refused.begin(), refused.end(), [](const QList<QVariant>& r) {
            return r[0].toUrl().path() == QStringLiteral("/elsewhere");
        });
    }));
    EXPECT_EQ(service.hits("/elsewhere"), 0);
    // The frame of another site was refused too.
    EXPECT_TRUE(std::any_of(refused.begin(), refused.end(),
                            [](const QList<QVariant>& r) { return r[0].toUrl().path() == QStringLiteral("/frame"); }));
    // A refusal signal alone would not prove that nothing was fetched; the foreign server's count
    // does.
    EXPECT_EQ(other.totalHits(), 0);
    // The stand-in's embed frame, on the video service's own address, was let through.
    EXPECT_GE(service.hits("/embed/stand-in"), 1);
    EXPECT_FALSE(host->allowsNavigation(QUrl(QStringLiteral("https://example.com/")), false));
    EXPECT_FALSE(host->allowsNavigation(QUrl(QStringLiteral("file:///etc/passwd")), true));
}

TEST_F(WebPlayer, ViewKeepsItsFirstControllerAndReloadsCountLoads) {
    std::unique_ptr<YoutubePlayerController> a(YoutubePlayerController::fromVideoId(QStringLiteral("ccccccccccc")));
    std::unique_ptr<YoutubePlayerController> b(YoutubePlayerController::fromVideoId(QStringLiteral("ddddddddddd")));
    show(a.get());
    auto* one = harness->item(QStringLiteral("one"));
    ASSERT_NE(one, nullptr);
    // The property accepts a new controller, but the view goes on showing the one it started with.
    one->setProperty("controller", QVariant::fromValue<QObject*>(b.get()));
    EXPECT_EQ(one->property("shownController").value<QObject*>(), a.get());
    auto* host = qobject_cast<WebEngineHost*>(a->host());
    ASSERT_TRUE(until([&] { return a->pageReady(); }));
    // The host numbers its loads in the query, which makes the address differ each time although
    // the file stays the same.
    EXPECT_EQ(host->pageUrl().query(), QStringLiteral("load=1"));
    const QString file = host->pageFile();
    // A second view on the same controller loads the page again into the same host and file.
    await(a->init());
    EXPECT_EQ(host->pageUrl().query(), QStringLiteral("load=2"));
    EXPECT_EQ(host->pageFile(), file);
    // Assigning this controller to a view that already had one must not have started a load in its
    // host.
    EXPECT_EQ(qobject_cast<WebEngineHost*>(b->host())->loadCount(), 0); // never shown
}

// The key element encloses the player and both use the same controller. The player's focus target
// points back to the key element, which is what lets keys work again after a click into the web
// view.
TEST_F(WebPlayer, KeysDriveThePlayerAndAClickLeavesThemWorking) {
    std::unique_ptr<YoutubePlayerController> c(YoutubePlayerController::fromVideoId(QStringLiteral("eeeeeeeeeee")));
    harness = std::make_unique<QmlHarness>(QSize(1280, 720));
    const QByteArray page = R"(
import QtQuick
import TarvoTV.YoutubePlayer
Item {
    width: 1280; height: 720
    property alias controller: keys.controller
    PcYoutubeKeys {
        id: keys
        objectName: "keys"
        anchors.fill: parent
        autofocus: true
        arrowsSeek: true
        YoutubePlayer { objectName: "player"; anchors.fill: parent; controller: keys.controller; focusTarget: keys }
    }
}
)";
    ASSERT_TRUE(harness->loadData(page, QUrl(QStringLiteral("qrc:/harness/Keys.qml")),
                                  {{QStringLiteral("controller"), QVariant::fromValue<QObject*>(c.get())}}))
        << harness->errors().toStdString();
    ASSERT_TRUE(until([&] { return c->value().playerState == PlayerState::playing; }));
    EXPECT_TRUE(harness->focusIsIn(QStringLiteral("keys")));
    harness->press(Qt::Key_Space);
    ASSERT_TRUE(until([&] { return c->value().playerState == PlayerState::paused; }));
    harness->press(Qt::Key_Right);
    ASSERT_TRUE(until([&] { return await(c->currentTime()) == 10.0; }));
    // A click on the page: the web view takes focus for the click, then hands it back.
    harness->click(harness->item(QStringLiteral("player")));
    // Real time has to pass here, because focus is handed back a short while after the button is
    // released, not at once.
    harness->settle(400);
    EXPECT_TRUE(harness->focusIsIn(QStringLiteral("keys"))) << harness->focusedName().toStdString();
    // The player was paused before the click, so this press must start it again. It also shows
    // that the click left the keys connected.
    harness->press(Qt::Key_Space);
    ASSERT_TRUE(until([&] { return c->value().playerState == PlayerState::playing; }));
}

// Calls the host's focus handlers directly under a fake clock, so the delay can be checked to the
// millisecond without a page. The clock is declared first and so outlives the host.
TEST_F(WebPlayer, FocusGoesBackAtOnceOrAfterTheClick) {
    test::ScopedFakeClock clock;
    WebEngineHost host;
    QSignalSpy handBack(&host, &WebEngineHost::focusHandBack);
    host.webFocusChanged(true);
    // With no button held, focus is handed back at once.
    EXPECT_EQ(handBack.size(), 1);
    host.pointerActive(true);
    host.webFocusChanged(true);
    EXPECT_EQ(handBack.size(), 1); // kept while the button is held
    host.pointerActive(false);
    // The hand-back is due 120 ms after the release: at 119 nothing has happened, one more
    // millisecond triggers it.
    clock->advance(119);
    EXPECT_EQ(handBack.size(), 1);
    clock->advance(1);
    EXPECT_EQ(handBack.size(), 2);
    await(host.dispose());
    // Disposing twice is allowed; the second call must not hand focus back again.
    await(host.dispose());
    EXPECT_TRUE(host.disposed());
    host.webFocusChanged(true);
    EXPECT_EQ(handBack.size(), 3); // disposal hands a held focus back once; nothing after
}

TEST(WebEngineHostPages, OldPagesAreClearedAndPagesGetTheReferrerPolicy) {
    QTemporaryDir appData;
    qputenv("LOCALAPPDATA", appData.path().toUtf8());
    const QDir pages(WebEngineHost::pageDirectory());
    ASSERT_TRUE(QDir().mkpath(pages.path()));
    // The upper-case name checks that the extension is compared without regard to case; the text
    // file checks that other files are left alone.
    for (const char* name : {"old_1.html", "X.HTML", "keep.txt"}) {
        QFile f(pages.filePath(QString::fromLatin1(name)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    WebEngineHost::clearOldPages();
    EXPECT_EQ(pages.entryList(QDir::Files), QStringList{QStringLiteral("keep.txt")});

    // The tag goes directly after the opening head tag, ahead of whatever the head already holds.
    EXPECT_EQ(
        WebEngineHost::withReferrerPolicy(QStringLiteral("<html><head><title>t</title>")),
        QStringLiteral(
            "<html><head>\n    <meta name=\"referrer\" content=\"strict-origin-when-cross-origin\" /><title>t</title>"));
    // The search for the head tag is case-sensitive, so an upper-case one is not matched and the
    // tag is put in front of the whole document instead.
    EXPECT_EQ(WebEngineHost::withReferrerPolicy(QStringLiteral("<HEAD></HEAD>")),
              QStringLiteral("<meta name=\"referrer\" content=\"strict-origin-when-cross-origin\" />\n<HEAD></HEAD>"));
    // Without LOCALAPPDATA the pages stay in the user's own cache folder, never the shared /tmp.
    qputenv("LOCALAPPDATA", "");
    EXPECT_TRUE(WebEngineHost::pageDirectory().startsWith(
        QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation)));
    EXPECT_FALSE(WebEngineHost::pageDirectory().startsWith(QDir::tempPath()));
}

TEST(WebEngineHostProbe, FindsTheInstalledEngine) {
    // The availability result is shared by the whole process, so it is cleared first; otherwise an
    // earlier test's result would stand in for the probe.
    resetYoutubeLinksForTest();
    WebEngineHost::install();
    EXPECT_TRUE(kInAppYoutube()); // the first read starts the probe
    // Checked without waiting, so the probe started by the read above must have finished before
    // that read returned.
    ASSERT_TRUE(youtubeWebViewAvailable().has_value());
    EXPECT_TRUE(*youtubeWebViewAvailable());
}

TEST(WebEngineHostProbe, AFailedWebViewTurnsTheFlagOffForTheRun) {
    WebEngineHost host;
    QSignalSpy failed(&host, &WebEngineHost::failed);
    // A failure of the view closes the host, emits failed once and turns the shared flag off.
    host.viewFailed(QStringLiteral("the page's process ended"));
    EXPECT_EQ(failed.size(), 1);
    EXPECT_TRUE(host.isClosed());
    EXPECT_FALSE(kInAppYoutube());
    // A later successful probe must not turn the flag on again. It stays off for the rest of the
    // process unless it is reset, as the test above does.
    recordYoutubeWebViewProbe(true);
    EXPECT_FALSE(kInAppYoutube());
}

} // namespace

// The order of the steps matters, which is why the program has its own main.
int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    // Qt WebEngine has to be set up before the application object is created.
    prepareWebEngine();
    QGuiApplication app(argc, argv);
    // On Unix the application object takes the locale from the environment, so this must follow
    // it. Otherwise a locale with a decimal comma would change how C functions read and write
    // numbers such as 42.5.
    std::setlocale(LC_NUMERIC, "C");
    return RUN_ALL_TESTS();
}
