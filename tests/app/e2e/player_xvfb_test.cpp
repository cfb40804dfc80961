// The full-screen player in the window the program opens: a loopback live MPEG-TS plays over the
// scaffold on real libmpv (null audio), the server goes away mid-play and comes back, and the
// player reconnects by itself; Back leaves to the scaffold. A film's control overlay is driven by
// the mouse and the keys, left to right and right to left. Pictures at 1920x1080 and 1280x720.
#include "PlayerOnScreen.h"

#include "core/i18n/LocaleController.h"

#include <QFile>

#include <atomic>

using namespace tarvo;
using namespace tarvo::test;

namespace {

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

    // Enter on a live channel brings its controls up with the live row, and focus to play/pause;
    // the first Back hides them, the second leaves.
    drive.walkItemTree = true; // the bar's buttons are a Repeater's
    press(Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return screen->controls()->controlsVisible(); }, 2'000)) << "Enter showed no controls";
    EXPECT_TRUE(waitUntil([&] { return focusIn(u"playerButton_playPause"_s); }, 2'000)) << focusPath().toStdString();
    // The panel has a guide for the channel: its live row shows the programme strip.
    EXPECT_TRUE(waitUntil([&] { return shown(u"liveEpgStrip"_s); }, 10'000));
    EXPECT_FALSE(shown(u"playerSeekRow"_s));
    shots(u"controls_live"_s);
    press(Qt::Key_Escape);
    EXPECT_TRUE(waitUntil([&] { return !screen->controls()->controlsVisible(); }, 2'000));
    EXPECT_TRUE(shown(u"playerScreen"_s));
    press(Qt::Key_Escape);
    EXPECT_TRUE(waitUntil([&] { return !shown(u"playerScreen"_s); }, 10'000)) << "Back did not leave the player";
    EXPECT_TRUE(shown(u"mainScaffold"_s));
    EXPECT_FALSE(cells().read(state::playerLineUseProvider).has_value());
    EXPECT_TRUE(waitUntil([&] { return !cells().read(state::playerGuardProvider).playerRouteOpen(); }, 5'000));
}

TEST_F(PlayerOnScreen, AFilmsControlsComeWithThePointerAnswerTheKeysAndBackHidesThemBeforeLeaving) {
    showScaffoldWithPlayer();
    FakeHttpServer server;
    features::player::PlayerScreenState* screen = filmWithControls(server);
    ASSERT_NE(screen, nullptr) << "no film with its controls; focus at " << focusPath().toStdString();
    EXPECT_TRUE(shown(u"playerSeekRow"_s));
    EXPECT_EQ(item(u"seekRowLength"_s)->property("text").toString(), u"0:30"_s);
    EXPECT_TRUE(pictureShown()) << "the overlay hid the picture";
    shots(u"controls_film"_s);

    // On play/pause Up is the keyboard's volume key: the badge shows and focus stays.
    tarvo::player::PcVolume::setSession({50, false});
    press(Qt::Key_Up);
    EXPECT_EQ(tarvo::player::PcVolume::session(), tarvo::player::PcVolume(55, false));
    EXPECT_TRUE(shown(u"playerVolumeBadge"_s));
    ASSERT_TRUE(focusIn(u"playerButton_playPause"_s)) << focusPath().toStdString();
    tarvo::player::PcVolume::setSession({});
    press(Qt::Key_Return);
    EXPECT_TRUE(waitUntil([&] { return !screen->engine()->isPlaying(); }, 3'000)) << "Enter did not pause";
    shots(u"controls_paused"_s);
    press(Qt::Key_Return);
    EXPECT_TRUE(waitUntil([&] { return screen->engine()->isPlaying(); }, 3'000)) << "Enter did not resume";

    // The bar's buttons by mouse run the transport: the aspect moves on and says so, play/pause
    // pauses.
    QQuickItem* aspect = visualChild(item(u"playerBottomBar"_s), u"playerButton_cycleAspect"_s);
    ASSERT_NE(aspect, nullptr);
    click(aspect);
    EXPECT_EQ(screen->videoFit(), u"cover"_s);
    EXPECT_TRUE(waitUntil([&] { return screen->controls()->snackText() == u"Aspect: Fill"_s; }, 2'000));
    shots(u"controls_aspect_fill"_s);
    click(visualChild(item(u"playerBottomBar"_s), u"playerButton_playPause"_s));
    EXPECT_TRUE(waitUntil([&] { return !screen->engine()->isPlaying(); }, 3'000)) << "the mouse did not pause";
    click(visualChild(item(u"playerBottomBar"_s), u"playerButton_playPause"_s));
    EXPECT_TRUE(waitUntil([&] { return screen->engine()->isPlaying(); }, 3'000)) << "the mouse did not resume";

    press(Qt::Key_Escape);
    EXPECT_TRUE(waitUntil([&] { return !screen->controls()->controlsVisible(); }, 2'000));
    EXPECT_TRUE(shown(u"playerScreen"_s)) << "the first Back left the player with its controls up";
    EXPECT_TRUE(waitUntil([&] { return focusIn(u"playerSurface"_s); }, 2'000)) << focusPath().toStdString();
    press(Qt::Key_Escape);
    expectScreenGone();
}

TEST_F(PlayerOnScreen, InArabicTheControlsMirror) {
    i18n::LocaleController::instance().setLanguage(u"ar"_s);
    showScaffoldWithPlayer();
    FakeHttpServer server;
    features::player::PlayerScreenState* screen = filmWithControls(server);
    ASSERT_NE(screen, nullptr) << "no film with its controls; focus at " << focusPath().toStdString();
    const QQuickItem* back = item(u"playerBack"_s);
    const QQuickItem* play = item(u"playerButton_playPause"_s);
    ASSERT_TRUE(back && play);
    EXPECT_GT(back->mapToScene(QPointF(0, 0)).x(), window->width() / 2) << "the back button is not at the start";
    EXPECT_GT(play->mapToScene(QPointF(0, 0)).x(), window->width() / 2) << "play/pause is not at the start";
    shots(u"controls_film_rtl"_s);
    press(Qt::Key_Escape);
    press(Qt::Key_Escape);
    expectScreenGone();
    i18n::LocaleController::instance().setLanguage(u"en"_s);
}

// A live channel of the loopback panel, whose guide has programmes around now: its controls
// show the programme strip, and the guide opens over the running video by the keys, left to right
// and right to left.
TEST_F(PlayerOnScreen, TheGuideStripAndTheGuideOverlayShowOverALiveChannel) {
    showScaffoldWithPlayer();
    QFile clip(media::mpegTs({.seconds = 60, .height = 360}));
    ASSERT_TRUE(clip.open(QIODevice::ReadOnly));
    FakeHttpServer stream;
    const std::string body = clip.readAll().toStdString();
    QList<playback::Playable> channels;
    for (int i = 1; i <= 3; ++i) {
        const std::string path = "/live/viewer/secret/" + std::to_string(i) + ".ts";
        stream.route(path, FakeResponse{.body = body, .contentType = "video/mp2t"});
        channels.append(playback::Playable({.url = stream.url(QString::fromStdString(path)).toString(),
                                            .title = u"Loopback %1"_s.arg(i),
                                            .kind = playback::PlayKind::Live,
                                            .contentId = QString::number(i),
                                            .playlistId = u"p"_s}));
    }
    opening.emplace(state::openPlayer(&context, cells(), channels.first(),
                                      {.zap = playback::LiveZapContext(channels, 0, u"All Channels"_s)}));
    ASSERT_TRUE(waitUntil([&] { return shown(u"playerScreen"_s); }, 10'000)) << "the player was not pushed";
    features::player::PlayerScreenState* screen = presenter->current();
    ASSERT_NE(screen, nullptr);
    ASSERT_TRUE(waitUntil([&] { return screen->engine()->positionMs() > 1000; }, 30'000)) << "nothing played";

    drive.walkItemTree = true;
    press(Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return screen->controls()->controlsVisible(); }, 2'000));
    ASSERT_TRUE(waitUntil([&] { return shown(u"liveEpgStrip"_s); }, 15'000)) << "the channel's programmes never came";
    EXPECT_FALSE(shown(u"liveRowPlain"_s));
    const QQuickItem* title = item(u"liveEpgStripTitle"_s);
    ASSERT_NE(title, nullptr);
    EXPECT_FALSE(title->property("text").toString().isEmpty());
    EXPECT_EQ(screen->guide()->strip()->selected(), 1) << "the panel's first programme began an hour ago";
    shots(u"guide_strip"_s);
    i18n::LocaleController::instance().setLanguage(u"ar"_s);
    screen->controls()->keepControls();
    settle(300);
    shots(u"guide_strip_ar"_s);
    i18n::LocaleController::instance().setLanguage(u"en"_s);
    screen->controls()->keepControls();

    // Left on play/pause opens the guide over the video; Right moves to the schedule.
    ASSERT_TRUE(waitUntil([&] { return focusIn(u"playerButton_playPause"_s); }, 2'000)) << focusPath().toStdString();
    press(Qt::Key_Left);
    ASSERT_TRUE(waitUntil([&] { return shown(u"playerGuideOverlay"_s); }, 3'000)) << "Left opened no guide";
    EXPECT_FALSE(screen->controls()->controlsVisible());
    ASSERT_TRUE(waitUntil([&] { return screen->guide()->sources().has_value(); }, 10'000)) << "no sources";
    EXPECT_EQ(screen->guide()->sourceIndex(), 0);
    press(Qt::Key_Right);
    EXPECT_EQ(screen->guide()->pane(), features::player::GuidePane::programmes);
    ASSERT_TRUE(waitUntil([&] { return !screen->guide()->programmeRows().isEmpty(); }, 10'000));
    screen->guide()->guideSay(u"Recording scheduled"_s);
    shots(u"guide_overlay"_s);
    i18n::LocaleController::instance().setLanguage(u"ar"_s);
    settle(300);
    shots(u"guide_overlay_ar"_s);
    i18n::LocaleController::instance().setLanguage(u"en"_s);

    press(Qt::Key_Escape);
    EXPECT_TRUE(waitUntil([&] { return !shown(u"playerGuideOverlay"_s); }, 2'000)) << "Escape left the guide open";
    EXPECT_TRUE(shown(u"playerScreen"_s)) << "closing the guide left the player";
    EXPECT_GT(screen->engine()->positionMs(), 1000);
    press(Qt::Key_Escape);
    press(Qt::Key_Escape);
    expectScreenGone();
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

} // namespace
