// The full-screen player in the window the program opens: a loopback live MPEG-TS plays over the
// scaffold on real libmpv (null audio), the server goes away mid-play and comes back, and the
// player reconnects by itself; Back leaves to the scaffold. An episode offers the next one in
// the up-next card (keys and mouse), and a film that is slow to start shows the pre-roll with
// its slow-start panel. Pictures at 1920x1080 and 1280x720, the cards also in Arabic.
#include "app/AppRootFixture.h"
#include "app/MainWindowSuite.h"
#include "app/startup/PlayerScreenPresenter.h"
#include "core/i18n/LocaleController.h"
#include "player/MediaKitEngine.h"
#include "state/playback/OpenPlayer.h"
#include "support/MediaFixtures.h"

#include <QBuffer>
#include <QFile>
#include <QGuiApplication>
#include <QLinearGradient>
#include <QPainter>
#include <QSet>

#include <atomic>

using namespace tarvo;
using namespace tarvo::test;

namespace {

// Share of pixels that are not near-black, and distinct colours at 4 bits per channel.
std::pair<double, int> pictureStats(const QImage& image) {
    QSet<int> colours;
    int lit = 0, total = 0;
    for (int y = 0; y < image.height(); y += 4) {
        for (int x = 0; x < image.width(); x += 4) {
            const QRgb p = image.pixel(x, y);
            ++total;
            if (qRed(p) + qGreen(p) + qBlue(p) > 60) ++lit;
            colours.insert((qRed(p) >> 4) << 8 | (qGreen(p) >> 4) << 4 | (qBlue(p) >> 4));
        }
    }
    return {total ? double(lit) / total : 0, int(colours.size())};
}

// A visible item of that name among the visual children of `root` (a Repeater's items are not
// QObject children of the window).
QQuickItem* visualChild(QQuickItem* root, const QString& name) {
    if (!root) return nullptr;
    for (QQuickItem* child : root->childItems()) {
        if (child->objectName() == name && child->isVisible()) return child;
        if (QQuickItem* found = visualChild(child, name)) return found;
    }
    return nullptr;
}

// A poster-like JPEG: a warm gradient with a bright disc, so a blur shows.
std::string posterJpeg() {
    QImage image(480, 720, QImage::Format_RGB32);
    QPainter p(&image);
    QLinearGradient g(0, 0, 480, 720);
    g.setColorAt(0, QColor(240, 120, 40));
    g.setColorAt(1, QColor(40, 30, 120));
    p.fillRect(image.rect(), g);
    p.setBrush(QColor(255, 230, 150));
    p.setPen(Qt::NoPen);
    p.drawEllipse(QPointF(240, 260), 110, 110);
    p.fillRect(QRect(60, 520, 360, 40), QColor(20, 20, 30));
    p.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPG", 85);
    return bytes.toStdString();
}

class PlayerOnScreen : public AppRootFixture {
protected:
    PlayerOnScreen() {
        drive.shotPrefix = u"player_"_s;
        drive.keyWait = 80;
        drive.shotWait = 500;
    }
    void SetUp() override {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            GTEST_SKIP() << "needs an X display; ctest runs this under xvfb-run";
        AppRootFixture::SetUp();
    }
    // The scaffold of a program with one playlist, and its player on libmpv without an audio device.
    void showScaffoldWithPlayer() {
        start();
        activate();
        addPanelPlaylist();
        presenter = std::make_unique<app::PlayerScreenPresenter>(
            cells(), [](const player::MediaKitFlags& flags) -> std::unique_ptr<player::PlayerEngine> {
                player::MediaKitFlags quiet = flags;
                quiet.audioOutput = u"null"_s;
                return std::make_unique<player::MediaKitEngine>(quiet);
            });
        cells().overrideValue(state::playerPresenterProvider, static_cast<state::PlayerPresenter*>(presenter.get()));
    }
    // Opens `path` of `server` the way a screen does, through the open-player guard.
    void play(const FakeHttpServer& server, const char* path, QString title, playback::PlayKind kind) {
        opening.emplace(state::openPlayer(&context, cells(),
                                          playback::Playable({.url = server.url(QString::fromLatin1(path)).toString(),
                                                              .title = std::move(title),
                                                              .kind = kind,
                                                              .contentId = u"1"_s,
                                                              .playlistId = u"p"_s})));
    }
    // The window in English and then in Arabic (right to left), at both sizes.
    void shotsInBothDirections(const QString& name) {
        shots(name);
        i18n::LocaleController::instance().setLanguage(u"ar"_s);
        settle(300);
        shots(name + u"_ar"_s);
        i18n::LocaleController::instance().setLanguage(u"en"_s);
        settle(300);
    }
    [[nodiscard]] bool pictureShown() const {
        const auto [lit, colours] = pictureStats(window->grabWindow());
        return lit > 0.4 && colours > 40;
    }

    std::unique_ptr<app::PlayerScreenPresenter> presenter;
    QObject context;
    std::optional<QCoro::Task<>> opening;
};

TEST_F(PlayerOnScreen, ALiveChannelPlaysFullScreenReconnectsAfterTheServerCameBackAndBackLeaves) {
    showScaffoldWithPlayer();

    // The first answer breaks off a few seconds into the stream (the server went away); the
    // server then refuses until the test brings it back.
    QFile clip(media::mpegTs({.seconds = 30, .height = 360}));
    ASSERT_TRUE(clip.open(QIODevice::ReadOnly));
    const std::string body = clip.readAll().toStdString();
    std::atomic<int> requests{0};
    std::atomic<int> refused{0};
    std::atomic<bool> down{false};
    FakeHttpServer stream;
    stream.route("/live/viewer/secret/1.ts", [&](const RecordedRequest&) {
        if (++requests == 1) {
            down = true;
            return FakeResponse{
                .body = body, .contentType = "video/mp2t", .dropAfterBytes = (long long)body.size() / 4};
        }
        if (down) {
            ++refused;
            return FakeResponse::text("down", 503);
        }
        return FakeResponse{.body = body, .contentType = "video/mp2t"};
    });
    play(stream, "/live/viewer/secret/1.ts", u"Loopback One"_s, playback::PlayKind::Live);
    ASSERT_TRUE(waitUntil([&] { return shown(u"playerScreen"_s); }, 10'000)) << "the player was not pushed";
    features::player::PlayerScreenState* screen = presenter->current();
    ASSERT_NE(screen, nullptr);
    ASSERT_TRUE(waitUntil([&] { return screen->engine()->positionMs() > 1000; }, 20'000)) << "nothing played";
    EXPECT_TRUE(waitUntil([&] { return pictureShown(); }, 5'000)) << "no test picture on screen";
    shots(u"playing"_s);

    ASSERT_TRUE(waitUntil([&] { return screen->reconnecting(); }, 40'000)) << "the broken stream never reconnected";
    EXPECT_FALSE(screen->hasError());
    // The first reconnect is refused: the ladder goes on to its next wait instead of the card.
    const int refusedBefore = refused;
    ASSERT_TRUE(waitUntil([&] { return refused > refusedBefore && screen->reconnectStep() >= 2; }, 20'000))
        << "the refused reopen did not take the next step of the ladder";
    EXPECT_FALSE(screen->hasError()) << "a refused reopen ended the ladder";
    ASSERT_TRUE(waitUntil([&] { return shown(u"playerConnecting"_s); }, 5'000));
    shots(u"reconnecting"_s);
    const int requestsWhenBack = requests;
    down = false;
    ASSERT_TRUE(waitUntil(
        [&] { return requests > requestsWhenBack && !screen->connecting() && screen->engine()->positionMs() > 1000; },
        40'000))
        << "playback never came back";
    EXPECT_TRUE(waitUntil([&] { return pictureShown(); }, 5'000)) << "no picture after the reconnect";
    EXPECT_FALSE(screen->hasError());
    shots(u"playing_again"_s);

    press(Qt::Key_Escape);
    EXPECT_TRUE(waitUntil([&] { return !shown(u"playerScreen"_s); }, 10'000)) << "Back did not leave the player";
    EXPECT_TRUE(shown(u"mainScaffold"_s));
    EXPECT_FALSE(cells().read(state::playerLineUseProvider).has_value());
    EXPECT_TRUE(waitUntil([&] { return !cells().read(state::playerGuardProvider).playerRouteOpen(); }, 5'000));
}

TEST_F(PlayerOnScreen, ADeadAddressShowsTheErrorCardWithRetryFocused) {
    showScaffoldWithPlayer();
    FakeHttpServer stream;
    stream.route("/movie/viewer/secret/9.mkv", FakeResponse::text("gone", 404));
    play(stream, "/movie/viewer/secret/9.mkv", u"Missing Film"_s, playback::PlayKind::Vod);
    ASSERT_TRUE(waitUntil([&] { return shown(u"playerErrorCard"_s); }, 60'000)) << "no error card";
    shots(u"error_card"_s);
    QQuickItem* retry = visualChild(item(u"playerErrorCard"_s), u"cardButton_retry"_s);
    ASSERT_NE(retry, nullptr);
    EXPECT_TRUE(waitUntil([&] { return focused(retry); }, 3'000)) << "Retry does not hold the focus";
    click(retry);
    EXPECT_TRUE(waitUntil([&] { return !shown(u"playerErrorCard"_s); }, 3'000)) << "Retry by mouse left the card up";
    ASSERT_TRUE(waitUntil([&] { return shown(u"playerErrorCard"_s); }, 60'000));
    press(Qt::Key_Escape);
    EXPECT_TRUE(waitUntil([&] { return !shown(u"playerScreen"_s); }, 10'000));
}

// Two episodes of a series: the first a 60 s HLS programme on a server of the test's, the
// second on the panel (the next episode's address is built from the playlist's login).
class UpNextOnScreen : public PlayerOnScreen {
protected:
    void SetUp() override {
        PlayerOnScreen::SetUp();
        if (IsSkipped()) return;
        media::HlsOptions hls;
        hls.seconds = 60;
        hls.segmentSeconds = 2;
        hls.variantHeights = {360};
        server.serveDirectory("/ep1/", media::hls(hls).dir.toStdString());
        server.route("/still.jpg", FakeResponse{.body = posterJpeg(), .contentType = "image/jpeg"});
        panel.enableMedia();
    }
    features::player::PlayerScreenState* openFirstEpisode() {
        Episode::Data first{.id = u"101"_s, .episodeNum = 1, .season = 1, .title = u"Arrival"_s};
        Episode::Data second{.id = u"102"_s,
                             .episodeNum = 2,
                             .season = 1,
                             .title = u"Storm over the harbour"_s,
                             .containerExtension = u"ts"_s,
                             .stillImage = server.url(u"/still.jpg"_s).toString()};
        const Series series(u"9"_s, u"Harbour Lights"_s);
        state::OpenPlayerOptions options;
        options.episodes = state::EpisodeQueue(series, {Episode(first), Episode(second)}, 0);
        opening.emplace(state::openPlayer(&context, cells(),
                                          playback::Playable({.url = server.url(u"/ep1/master.m3u8"_s).toString(),
                                                              .title = series.name(),
                                                              .kind = playback::PlayKind::Episode,
                                                              .subtitle = u"S1 E1 · Arrival"_s,
                                                              .episodeLabel = u"S1 E1"_s,
                                                              .contentId = u"101"_s,
                                                              .seriesId = u"9"_s}),
                                          std::move(options)));
        EXPECT_TRUE(waitUntil([&] { return shown(u"playerScreen"_s); }, 10'000)) << "the player was not pushed";
        features::player::PlayerScreenState* screen = presenter->current();
        EXPECT_NE(screen, nullptr);
        if (!screen) return nullptr;
        auto played = [&] { return screen->playbackBegan() && screen->engine()->durationMs() > 50'000; };
        EXPECT_TRUE(waitUntil([&] { return played() || screen->hasError(); }, 30'000))
            << "the first episode never played";
        // The engine can load the file before the video view's render context exists (a race of the
        // engine's own, seen here now and then); the card's Retry is the viewer's way out of it.
        if (screen->hasError() && screen->error()->cause.contains(u"video_out"_s)) {
            qInfo() << "the first open lost the race with the video view; retrying";
            screen->retry();
        }
        EXPECT_TRUE(waitUntil(played, 30'000)) << "the first episode never played";
        return screen;
    }
    // Moves to 45 s before the end and holds there, so the card shows 15 s and stays.
    void holdNearTheEnd(features::player::PlayerScreenState* screen) {
        player::PlayerEngine* engine = screen->engine();
        (void)await(engine->seek(engine->durationMs() - 45'000));
        ASSERT_TRUE(waitUntil([&] { return screen->upNext()->visible(); }, 10'000)) << "no up-next card";
        (void)await(engine->pause());
        ASSERT_TRUE(waitUntil([&] { return shown(u"playerUpNextCard"_s); }, 3'000));
    }

    FakeHttpServer server;
};

TEST_F(UpNextOnScreen, TheCardCountsDownAndTheKeysPlayTheNextEpisodeFromItsBeginning) {
    showScaffoldWithPlayer();
    features::player::PlayerScreenState* screen = openFirstEpisode();
    ASSERT_NE(screen, nullptr);
    holdNearTheEnd(screen);
    features::player::UpNextState* upNext = screen->upNext();
    EXPECT_EQ(upNext->label(), u"S1 E2 · Storm over the harbour"_s);
    EXPECT_GE(upNext->seconds(), 14);
    EXPECT_LE(upNext->seconds(), 15);
    EXPECT_EQ(upNext->focus(), 0) << "the card comes up on play now";
    shotsInBothDirections(u"upnext_card"_s);

    press(Qt::Key_Right);
    EXPECT_EQ(upNext->focus(), 1);
    shot(u"upnext_dismiss_highlighted"_s);
    press(Qt::Key_Left);
    EXPECT_EQ(upNext->focus(), 0);
    press(Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return screen->playable().contentId() == u"102"_s; }, 10'000))
        << "Enter on play now did not open the next episode";
    EXPECT_EQ(screen->playable().startAtMs(), 0);
    EXPECT_FALSE(shown(u"playerUpNextCard"_s));
    EXPECT_TRUE(waitUntil([&] { return screen->engine()->positionMs() > 0; }, 20'000))
        << "the next episode never played";
    EXPECT_FALSE(screen->hasError());
    press(Qt::Key_Escape);
    EXPECT_TRUE(waitUntil([&] { return !shown(u"playerScreen"_s); }, 10'000));
}

TEST_F(UpNextOnScreen, DismissingByMouseLetsTheEndCloseThePlayer) {
    showScaffoldWithPlayer();
    features::player::PlayerScreenState* screen = openFirstEpisode();
    ASSERT_NE(screen, nullptr);
    holdNearTheEnd(screen);
    QQuickItem* dismiss = visualChild(item(u"playerUpNextCard"_s), u"upNextDismiss"_s);
    ASSERT_NE(dismiss, nullptr);
    click(dismiss);
    EXPECT_TRUE(screen->upNext()->dismissed());
    EXPECT_TRUE(waitUntil([&] { return !shown(u"playerUpNextCard"_s); }, 3'000));
    (void)await(screen->engine()->seek(screen->engine()->durationMs() - 3'000));
    (void)await(screen->engine()->play());
    EXPECT_TRUE(waitUntil([&] { return !shown(u"playerScreen"_s); }, 20'000)) << "the end did not close the player";
    EXPECT_TRUE(shown(u"mainScaffold"_s));
}

// A film whose server keeps it waiting: the pre-roll covers the screen with the blurred poster,
// and the slow-start panel comes after 30 s.
TEST_F(PlayerOnScreen, ASlowFilmShowsThePreRollAndItsSlowPanelByKeysAndMouse) {
    showScaffoldWithPlayer();
    // Not 127.0.0.1, which the player counts as this machine's own files (they get no pre-roll).
    FakeHttpServer stream(FakeHttpServer::Options{.host = "127.0.0.2"});
    stream.route("/poster.jpg", FakeResponse{.body = posterJpeg(), .contentType = "image/jpeg"});
    // The film arrives a few bytes a second: libmpv keeps waiting, and nothing can be shown yet.
    QFile clip(media::mpegTs({.seconds = 6}));
    ASSERT_TRUE(clip.open(QIODevice::ReadOnly));
    stream.route("/movie/viewer/secret/5.ts", FakeResponse{.body = clip.readAll().toStdString(),
                                                           .contentType = "video/mp2t",
                                                           .chunkSize = 64,
                                                           .chunkDelayMs = 1000});
    auto openSlowFilm = [&] {
        opening.emplace(
            state::openPlayer(&context, cells(),
                              playback::Playable({.url = stream.url(u"/movie/viewer/secret/5.ts"_s).toString(),
                                                  .title = u"The Long Night Harbour"_s,
                                                  .kind = playback::PlayKind::Vod,
                                                  .subtitle = u"2019"_s,
                                                  .contentId = u"5"_s,
                                                  .imageUrl = stream.url(u"/poster.jpg"_s).toString()})));
        ASSERT_TRUE(waitUntil([&] { return shown(u"playerPreRoll"_s); }, 10'000)) << "no pre-roll";
    };
    openSlowFilm();
    features::player::PlayerScreenState* screen = presenter->current();
    ASSERT_NE(screen, nullptr);
    ASSERT_TRUE(waitUntil(
        [&] {
            QQuickItem* b = item(u"preRollBackdrop"_s);
            return b && b->property("ready").toBool();
        },
        10'000))
        << "the backdrop never loaded";
    EXPECT_EQ(screen->preRoll()->statusLine(), u"Loading the video…"_s);
    shotsInBothDirections(u"preroll"_s);

    ASSERT_TRUE(waitUntil([&] { return shown(u"preRollSlowPanel"_s); }, 40'000)) << "no slow-start panel";
    EXPECT_TRUE(waitUntil([&] { return focusIn(u"preRollWait"_s); }, 3'000)) << "Keep waiting does not hold the focus";
    shots(u"preroll_slow"_s);
    press(Qt::Key_Return);
    EXPECT_TRUE(waitUntil([&] { return !shown(u"preRollSlowPanel"_s); }, 3'000)) << "Keep waiting left the panel up";
    EXPECT_TRUE(shown(u"playerPreRoll"_s));
    press(Qt::Key_Escape);
    ASSERT_TRUE(waitUntil([&] { return !shown(u"playerScreen"_s); }, 10'000));
    ASSERT_TRUE(waitUntil([&] { return !cells().read(state::playerGuardProvider).playerRouteOpen(); }, 5'000));

    // The mouse: Back on the panel leaves the player.
    openSlowFilm();
    ASSERT_TRUE(waitUntil([&] { return shown(u"preRollSlowPanel"_s); }, 40'000));
    ASSERT_TRUE(waitUntil([&] { return focusIn(u"preRollWait"_s); }, 3'000)) << "the panel never settled";
    click(u"preRollBack"_s);
    EXPECT_TRUE(waitUntil([&] { return !shown(u"playerScreen"_s); }, 10'000)) << "Back on the panel did not leave";
}

} // namespace
