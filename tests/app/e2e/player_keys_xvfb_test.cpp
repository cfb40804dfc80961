// Player keys in the window the program opens: on a loopback HLS film, Right skips, a held Enter
// pauses once, K with Ctrl does nothing, and the volume keys show the badge (pictures at 1920x1080
// and 1280x720).
#include "PlayerOnScreen.h"

#include <QKeyEvent>

using namespace tarvo;
using namespace tarvo::test;

namespace {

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
    ASSERT_TRUE(waitUntil([&] { return engine->positionMs() > 1000 && engine->durationMs() > 0; }, 20'000))
        << "the film did not play: " << (screen->error() ? screen->error()->cause.toStdString() : std::string());

    // Right on the video surface skips 10 s.
    const qint64 before = engine->positionMs();
    press(Qt::Key_Right);
    EXPECT_TRUE(waitUntil([&] { return engine->positionMs() >= before + 9'000; }, 15'000))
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
    // With the controls up the first Back hides them and the second leaves. They hide by themselves
    // after 6 s of real time without a key, which a loaded machine can pass in the waits above, so
    // they are brought up here rather than assumed to be still up.
    if (!screen->controls()->controlsVisible()) screen->controls()->showControls();
    ASSERT_TRUE(waitUntil([&] { return screen->controls()->controlsVisible(); }, 2'000));
    press(Qt::Key_Escape);
    EXPECT_TRUE(waitUntil([&] { return !screen->controls()->controlsVisible(); }, 2'000));
    EXPECT_TRUE(shown(u"playerScreen"_s));
    press(Qt::Key_Escape);
    EXPECT_TRUE(waitUntil([&] { return !shown(u"playerScreen"_s); }, 10'000));
}

} // namespace
