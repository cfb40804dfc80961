// The full-screen player in the window the program opens: a loopback live MPEG-TS plays over the
// scaffold on real libmpv (null audio), the server goes away mid-play and comes back, and the
// player reconnects by itself; Back leaves to the scaffold. Pictures at 1920x1080 and 1280x720.
#include "app/AppRootFixture.h"
#include "app/MainWindowSuite.h"
#include "app/startup/PlayerScreenPresenter.h"
#include "player/MediaKitEngine.h"
#include "state/playback/OpenPlayer.h"
#include "support/MediaFixtures.h"

#include <QFile>
#include <QGuiApplication>
#include <QKeyEvent>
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

TEST_F(PlayerOnScreen, KeysSkipAFilmPauseItOnceWhileEnterIsHeldAndShowTheVolumeBadge) {
    showScaffoldWithPlayer();
    tarvo::player::PcVolume::setSession({});
    const auto film = media::hls({.seconds = 30, .variantHeights = {360}, .vod = true});
    FakeHttpServer stream;
    stream.serveDirectory("/movie/", film.dir.toStdString());
    play(stream, "/movie/master.m3u8", u"Loopback Film"_s, playback::PlayKind::Vod);
    ASSERT_TRUE(waitUntil([&] { return shown(u"playerScreen"_s); }, 10'000)) << "the player was not pushed";
    features::player::PlayerScreenState* screen = presenter->current();
    ASSERT_NE(screen, nullptr);
    player::PlayerEngine* engine = screen->engine();
    ASSERT_TRUE(waitUntil([&] { return engine->positionMs() > 1000 && engine->durationMs() > 0; }, 20'000));

    // Right on the video surface skips 10 s.
    const qint64 before = engine->positionMs();
    press(Qt::Key_Right);
    EXPECT_TRUE(waitUntil([&] { return engine->positionMs() >= before + 9'000; }, 5'000))
        << "Right did not skip: " << engine->positionMs();

    // Enter held down pauses once; the repeats do not play it again.
    const auto send = [&](QEvent::Type type, bool repeat) {
        QKeyEvent event(type, Qt::Key_Return, Qt::NoModifier, QString(), repeat);
        QGuiApplication::sendEvent(window, &event);
    };
    send(QEvent::KeyPress, false);
    for (int i = 0; i < 4; ++i) {
        settle(40);
        send(QEvent::KeyPress, true);
    }
    send(QEvent::KeyRelease, false);
    EXPECT_TRUE(waitUntil([&] { return engine->state().paused; }, 3'000)) << "held Enter did not pause";
    settle(300);
    EXPECT_TRUE(engine->state().paused) << "a repeat of the held Enter played it again";
    // K with Ctrl is not the player's: the film stays paused.
    QTest::keyClick(window, Qt::Key_K, Qt::ControlModifier);
    settle(200);
    EXPECT_TRUE(engine->state().paused);
    press(Qt::Key_K);
    EXPECT_TRUE(waitUntil([&] { return !engine->state().paused; }, 3'000)) << "K did not play";

    // The volume badge, muted and then a step down from full, at both window sizes.
    drive.shotWait = 150;
    press(Qt::Key_M);
    ASSERT_TRUE(shown(u"playerVolumeBadge"_s));
    EXPECT_EQ(screen->volumeBadgeLevel(), 0);
    shot(u"volume_muted"_s);
    for (const QSize size : {QSize(1920, 1080), QSize(1280, 720)}) {
        window->resize(size);
        settle(400);
        press(Qt::Key_Down);
        shot(u"volume_badge_"_s + QString::number(size.width()));
    }
    EXPECT_EQ(tarvo::player::PcVolume::session(), tarvo::player::PcVolume(90, false));
    EXPECT_TRUE(waitUntil([&] { return !shown(u"playerVolumeBadge"_s); }, 2'500)) << "the badge stayed up";
    tarvo::player::PcVolume::setSession({});
    press(Qt::Key_Escape);
    EXPECT_TRUE(waitUntil([&] { return !shown(u"playerScreen"_s); }, 10'000));
}

} // namespace
