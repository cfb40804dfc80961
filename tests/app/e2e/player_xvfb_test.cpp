// The full-screen player in the window the program opens: a loopback live MPEG-TS plays over the
// scaffold on real libmpv (null audio), the server goes away mid-play and comes back, and the
// player reconnects by itself; Back leaves to the scaffold. A film's control overlay is driven by
// the mouse and the keys, left to right and right to left; a film with two audio tracks and an
// external subtitle file switches tracks from its audio and subtitle sheet. The side actions: the
// channel list over the player, the cast sheet against a loopback receiver with the casting card,
// and Multi-View from the player's button. A film whose connection drops at 12 s reopens there; a
// live line cut every 8 s shows the wait at once and comes back on the first reconnect. Pictures
// at 1920x1080 and 1280x720.
#include "PlayerOnScreen.h"

#include "core/i18n/LocaleController.h"
#include "fakes/FakeCastReceiver.h"
#include "features/player/CastServiceCell.h"
#include "features/player/SubtitlePrefs.h"
#include "state/recordings/Recorder.h"

#include <QFile>

#include <atomic>

using namespace tarvo;
using namespace tarvo::test;

namespace {

// A recorder whose record-now "starts" at once and whose growing file the loopback server serves.
struct LoopbackRecorder final : state::Recorder {
    state::Container* cells{nullptr};
    QString relay;
    int starts{0};
    int stops{0};
    QCoro::Task<bool> startRecordNowRaw(QString channelId, QString playlistId, QString title, QString, bool) override {
        ++starts;
        // Begun a minute ago, so the badge shows a time of its own.
        cells->set(state::activeRecordingsProvider,
                   QList<state::ActiveRecording>{{.rowId = 1,
                                                  .streamId = channelId,
                                                  .title = title,
                                                  .playlistId = playlistId,
                                                  .relayUrl = relay,
                                                  .filePath = u"/rec/1.ts"_s,
                                                  .startedAt = QDateTime::currentDateTime().addSecs(-65)}});
        co_return true;
    }
    QCoro::Task<> stopRecordNow(state::ActiveRecording) override {
        ++stops;
        cells->set(state::activeRecordingsProvider, QList<state::ActiveRecording>{});
        co_return;
    }
    QCoro::Task<state::RecordingProgress> recordingProgress(QString) override {
        co_return state::RecordingProgress{.bytes = 1'000'000};
    }
};

// Three live channels on a loopback server, the player opened on `index` of them with its
// controls brought up by the pointer.
class SideActionsOnScreen : public PlayerOnScreen {
protected:
    features::player::PlayerScreenState* liveWithControls(int index) {
        drive.walkItemTree = true; // the bar's buttons are a Repeater's
        QFile clip(media::mpegTs({.seconds = 30, .height = 360}));
        if (!clip.open(QIODevice::ReadOnly)) return nullptr;
        const std::string body = clip.readAll().toStdString();
        QList<playback::Playable> channels;
        const QStringList names{u"Harbour News"_s, u"Mountain Sports"_s, u"Riverside Music"_s};
        for (int i = 0; i < 3; ++i) {
            const std::string path = "/live/viewer/secret/" + std::to_string(i + 1) + ".ts";
            stream.route(path, FakeResponse{.body = body, .contentType = "video/mp2t"});
            channels.append(playback::Playable({.url = stream.url(QString::fromStdString(path)).toString(),
                                                .title = names[i],
                                                .kind = playback::PlayKind::Live,
                                                .subtitle = i == 1 ? std::optional(u"Cup final, live"_s) : std::nullopt,
                                                .contentId = QString::number(i + 1),
                                                .playlistId = u"p"_s}));
        }
        state::OpenPlayerOptions options;
        options.zap = playback::LiveZapContext(channels, index);
        opening.emplace(state::openPlayer(&context, cells(), channels[index], std::move(options)));
        if (!waitUntil([&] { return shown(u"playerScreen"_s); }, 10'000)) return nullptr;
        features::player::PlayerScreenState* screen = presenter->current();
        if (!screen || !waitUntil([&] { return screen->engine()->positionMs() > 1000; }, 30'000)) return nullptr;
        bringControls(screen);
        return screen;
    }
    void bringControls(features::player::PlayerScreenState* screen) {
        for (int i = 0; i < 5 && !screen->controls()->controlsVisible(); ++i) {
            QTest::mouseMove(window, QPoint(window->width() / 2 + 10 * i, window->height() / 3));
            settle(60);
        }
    }
    // Brings the controls up and clicks a button of the bottom bar.
    bool clickBarButton(features::player::PlayerScreenState* screen, const QString& name) {
        bringControls(screen);
        QQuickItem* button = visualChild(item(u"playerBottomBar"_s), name);
        if (!button) return false;
        click(button);
        return true;
    }

    FakeHttpServer stream;
};

TEST_F(SideActionsOnScreen, TheChannelListOpensOnThePlayingChannelAndZapsByKeysAndMouse) {
    showScaffoldWithPlayer();
    features::player::PlayerScreenState* screen = liveWithControls(1);
    ASSERT_NE(screen, nullptr) << "no live channel with its controls";
    ASSERT_TRUE(clickBarButton(screen, u"playerButton_channelPicker"_s));
    ASSERT_TRUE(waitUntil([&] { return shown(u"playerChannelPicker"_s); }, 3'000)) << "no channel list";
    EXPECT_TRUE(waitUntil([&] { return focusIn(u"playerChannelRow_1"_s); }, 2'000)) << focusPath().toStdString();
    EXPECT_TRUE(screen->controls()->modalOpen());
    shots(u"channel_picker"_s);
    i18n::LocaleController::instance().setLanguage(u"ar"_s);
    settle(300);
    shots(u"channel_picker_rtl"_s);
    i18n::LocaleController::instance().setLanguage(u"en"_s);
    settle(300);

    // By keys: Down to the next channel, Enter zaps there and the sheet goes.
    press(Qt::Key_Down);
    EXPECT_TRUE(focusComesTo(u"playerChannelRow_2"_s)) << focusPath().toStdString();
    press(Qt::Key_Return);
    EXPECT_TRUE(waitUntil([&] { return !shown(u"playerChannelPicker"_s); }, 3'000));
    EXPECT_TRUE(waitUntil([&] { return screen->zapContext()->index() == 2; }, 3'000));
    EXPECT_EQ(screen->playable().title(), u"Riverside Music"_s);
    EXPECT_TRUE(waitUntil([&] { return screen->engine()->positionMs() > 1000; }, 30'000))
        << "the new channel did not play";

    // By mouse: a click on the first row; then the playing row closes the sheet without a zap.
    ASSERT_TRUE(clickBarButton(screen, u"playerButton_channelPicker"_s));
    ASSERT_TRUE(waitUntil([&] { return shown(u"playerChannelPicker"_s); }, 3'000));
    click(item(u"playerChannelRow_0"_s));
    EXPECT_TRUE(waitUntil([&] { return screen->zapContext()->index() == 0; }, 3'000)) << "the click did not zap";
    ASSERT_TRUE(clickBarButton(screen, u"playerButton_channelPicker"_s));
    ASSERT_TRUE(waitUntil([&] { return shown(u"playerChannelPicker"_s); }, 3'000));
    const QString playing = screen->playable().url();
    click(item(u"playerChannelRow_0"_s));
    EXPECT_TRUE(waitUntil([&] { return !shown(u"playerChannelPicker"_s); }, 3'000));
    EXPECT_EQ(screen->zapContext()->index(), 0);
    EXPECT_EQ(screen->playable().url(), playing);
    EXPECT_FALSE(screen->controls()->modalOpen());
    press(Qt::Key_Escape);
    press(Qt::Key_Escape);
    expectScreenGone();
}

TEST_F(SideActionsOnScreen, TheCastButtonCastsToAReceiverAndTheCastingCardStopsAndLeaves) {
    showScaffoldWithPlayer();
    FakeCastReceiver receiver;
    receiver.scriptLoads({FakeCastReceiver::LoadReply::BufferingThenPlaying});
    const QList<cast::ResolvedService> tvs{{.instanceName = u"tv-1"_s,
                                            .port = receiver.port(),
                                            .addresses = {u"127.0.0.1"_s},
                                            .txt = {{u"fn"_s, u"Living Room TV"_s}}}};
    cells().read(features::player::castServiceProvider).service().setBrowserFactory([tvs] {
        return std::make_unique<ListedCastBrowser>(tvs);
    });
    FakeHttpServer server;
    features::player::PlayerScreenState* screen = filmWithControls(server);
    ASSERT_NE(screen, nullptr) << "no film with its controls; focus at " << focusPath().toStdString();
    const qint64 position = screen->engine()->positionMs();

    click(item(u"playerCast"_s));
    ASSERT_TRUE(waitUntil([&] { return shown(u"castSheet"_s); }, 3'000)) << "no cast sheet";
    ASSERT_TRUE(waitUntil([&] { return shown(u"castDevice_tv-1"_s); }, 10'000)) << "the receiver was not listed";
    shots(u"cast_sheet"_s);
    click(item(u"castDevice_tv-1"_s));
    ASSERT_TRUE(waitUntil([&] { return shown(u"playerCastingOverlay"_s); }, 20'000)) << "no casting card";
    EXPECT_FALSE(shown(u"castSheet"_s));
    EXPECT_TRUE(waitUntil([&] { return !shown(u"playerControls"_s); }, 2'000))
        << "the controls show over the casting card";
    EXPECT_TRUE(screen->sideActions()->casting());
    EXPECT_EQ(screen->sideActions()->castingHeadline(), u"Casting to Living Room TV"_s);
    const auto loads = receiver.messagesOfType(u"LOAD"_s);
    ASSERT_EQ(loads.size(), 1);
    EXPECT_NEAR(loads[0].payload.value(u"currentTime"_s).toDouble(), position / 1000.0, 2.0);
    EXPECT_TRUE(waitUntil([&] { return focusIn(u"playerStopCasting"_s); }, 2'000)) << focusPath().toStdString();
    shots(u"casting_card"_s);

    // Enter on "Stop casting" ends casting and leaves the player.
    press(Qt::Key_Return);
    expectScreenGone();
    EXPECT_FALSE(cells().read(features::player::castServiceProvider).service().isConnected());
}

TEST_F(SideActionsOnScreen, TheMultiViewButtonWarnsAboutOneConnectionOpensMultiViewAndTheChannelComesBack) {
    panel.setMaxConnectionsJson("\"1\"");
    showScaffoldWithPlayer();
    features::player::PlayerScreenState* screen = liveWithControls(0);
    ASSERT_NE(screen, nullptr) << "no live channel with its controls";
    ASSERT_TRUE(clickBarButton(screen, u"playerButton_multiView"_s));
    ASSERT_TRUE(waitUntil([&] { return shown(u"multiViewConnectionDialog"_s); }, 5'000)) << "no connection warning";
    shots(u"multiview_warning"_s);
    click(item(u"multiViewTryAnyway"_s));
    ASSERT_TRUE(waitUntil([&] { return shown(u"multiViewScreen"_s); }, 10'000)) << "Multi-View did not open";
    EXPECT_TRUE(screen->sideActions()->multiViewOpen());
    // The pane's picture fills half the width and about half the height.
    EXPECT_TRUE(waitUntil(
        [&] {
            const auto [lit, colours] = pictureStats(window->grabWindow());
            return lit > 0.15 && colours > 40;
        },
        30'000))
        << "Multi-View shows no picture";
    shots(u"multiview_from_player"_s);
    press(Qt::Key_Escape);
    ASSERT_TRUE(waitUntil([&] { return !shown(u"multiViewScreen"_s); }, 10'000)) << "Back did not close Multi-View";
    // The page's end is its deletion, which a test's own waits have to let happen.
    EXPECT_TRUE(waitUntil(
        [&] {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            return !screen->sideActions()->multiViewOpen();
        },
        5'000));
    EXPECT_TRUE(waitUntil([&] { return screen->engine()->positionMs() > 1000; }, 30'000))
        << "the channel did not play again";
    EXPECT_EQ(screen->playable().title(), u"Harbour News"_s);
    press(Qt::Key_Escape);
    press(Qt::Key_Escape);
    expectScreenGone();
}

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
    ASSERT_TRUE(focusComesTo(u"playerButton_playPause"_s)) << focusPath().toStdString();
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

// A 30 s film with the audio tracks "eng" and "deu" and an English subtitle file, playing with
// its controls brought up by the pointer; the subtitle file is listed by then.
features::player::PlayerScreenState* filmWithTracks(PlayerOnScreen& t, FakeHttpServer& server) {
    QFile clip(media::mpegTs({.seconds = 30, .height = 360, .audioTracks = 2}));
    QFile subs(media::srt(30));
    if (!clip.open(QIODevice::ReadOnly) || !subs.open(QIODevice::ReadOnly)) return nullptr;
    server.route("/movie/viewer/secret/8.ts",
                 FakeResponse{.body = clip.readAll().toStdString(), .contentType = "video/mp2t"});
    server.route("/subs/8.srt",
                 FakeResponse{.body = subs.readAll().toStdString(), .contentType = "application/x-subrip"});
    return t.openFilm(playback::Playable({.url = server.url(u"/movie/viewer/secret/8.ts"_s).toString(),
                                          .title = u"Loopback Film"_s,
                                          .kind = playback::PlayKind::Vod,
                                          .contentId = u"8"_s,
                                          .playlistId = u"p"_s,
                                          .durationSeconds = 30,
                                          .subtitles = {{server.url(u"/subs/8.srt"_s).toString(), u"en"_s}}}));
}

QString mpvProperty(features::player::PlayerScreenState* screen, const char* name) {
    auto* engine = qobject_cast<tarvo::player::MediaKitEngine*>(screen->engine());
    return engine ? engine->diagRead(QString::fromLatin1(name)).value_or(QString()) : QString();
}

TEST_F(PlayerOnScreen, TheAudioAndSubtitleSheetSwitchesTheTracksOfARealStreamByMouseAndByKeys) {
    showScaffoldWithPlayer();
    FakeHttpServer server;
    features::player::PlayerScreenState* screen = filmWithTracks(*this, server);
    ASSERT_NE(screen, nullptr) << "no film with its tracks; focus at " << focusPath().toStdString();
    // Nothing stored for the film: its subtitles start off.
    EXPECT_TRUE(waitUntil([&] { return mpvProperty(screen, "sid") == u"no"_s; }, 3'000))
        << mpvProperty(screen, "sid").toStdString();
    EXPECT_EQ(mpvProperty(screen, "aid"), u"1"_s);

    // The bar's audio and subtitles button by mouse: the sheet comes up on the audio track in use.
    click(visualChild(item(u"playerBottomBar"_s), u"playerButton_settings"_s));
    ASSERT_TRUE(waitUntil([&] { return shown(u"tracksSheet"_s); }, 3'000)) << "the sheet did not open";
    EXPECT_TRUE(waitUntil([&] { return focusIn(u"trackOption_a:1"_s); }, 2'000)) << focusPath().toStdString();
    EXPECT_TRUE(item(u"trackOption_off"_s)->property("selected").toBool());
    EXPECT_TRUE(screen->controls()->modalOpen());
    shots(u"tracks_sheet"_s);

    // Keys: Down to the German track and Enter switch libmpv's audio and close the sheet.
    press(Qt::Key_Down);
    EXPECT_TRUE(focusComesTo(u"trackOption_a:2"_s)) << focusPath().toStdString();
    press(Qt::Key_Return);
    EXPECT_TRUE(waitUntil([&] { return mpvProperty(screen, "aid") == u"2"_s; }, 3'000))
        << mpvProperty(screen, "aid").toStdString();
    EXPECT_TRUE(waitUntil([&] { return !shown(u"tracksSheet"_s); }, 2'000));
    EXPECT_FALSE(screen->controls()->modalOpen());
    EXPECT_TRUE(screen->controls()->controlsVisible()) << "the controls went with the sheet";

    // Keys again to the button (on a film the arrows seek from play/pause, Tab moves on), then
    // the mouse on the subtitle track: libmpv shows it, and the film remembers English.
    ASSERT_TRUE(waitUntil([&] { return focusIn(u"playerButton_playPause"_s); }, 2'000)) << focusPath().toStdString();
    ASSERT_TRUE(moveTo(visualChild(item(u"playerBottomBar"_s), u"playerButton_settings"_s), Qt::Key_Tab, 6))
        << focusPath().toStdString();
    press(Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return shown(u"tracksSheet"_s); }, 3'000));
    EXPECT_TRUE(waitUntil([&] { return focusIn(u"trackOption_a:2"_s); }, 2'000)) << focusPath().toStdString();
    const QString subtitleRow = u"trackOption_s:"_s + screen->engine()->subtitleTracks().first().id;
    click(subtitleRow);
    EXPECT_TRUE(
        waitUntil([&] { return mpvProperty(screen, "sid") == screen->engine()->subtitleTracks().first().id; }, 3'000))
        << mpvProperty(screen, "sid").toStdString();
    EXPECT_EQ(cells().read(features::player::subtitlePrefsProvider)->choiceFor(u"p|8"_s), u"en"_s);
    shots(u"tracks_subtitle_on"_s);

    // Escape and a tap on the barrier close the sheet without a choice.
    click(visualChild(item(u"playerBottomBar"_s), u"playerButton_settings"_s));
    ASSERT_TRUE(waitUntil([&] { return shown(u"tracksSheet"_s); }, 3'000));
    press(Qt::Key_Escape);
    EXPECT_TRUE(waitUntil([&] { return !shown(u"tracksSheet"_s); }, 2'000)) << "Escape did not close the sheet";
    EXPECT_TRUE(shown(u"playerScreen"_s)) << "Escape left the player";
    click(visualChild(item(u"playerBottomBar"_s), u"playerButton_settings"_s));
    ASSERT_TRUE(waitUntil([&] { return shown(u"tracksSheet"_s); }, 3'000));
    QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, QPoint(window->width() / 2, 20));
    EXPECT_TRUE(waitUntil([&] { return !shown(u"tracksSheet"_s); }, 2'000)) << "the barrier did not close the sheet";
    EXPECT_EQ(mpvProperty(screen, "aid"), u"2"_s);

    // The player closing under an open sheet (the film ended, it failed) takes the sheet along.
    click(visualChild(item(u"playerBottomBar"_s), u"playerButton_settings"_s));
    ASSERT_TRUE(waitUntil([&] { return shown(u"tracksSheet"_s); }, 3'000));
    screen->exit();
    expectScreenGone();
    EXPECT_FALSE(shown(u"tracksSheet"_s));
}

TEST_F(PlayerOnScreen, InArabicTheAudioAndSubtitleSheetMirrors) {
    i18n::LocaleController::instance().setLanguage(u"ar"_s);
    showScaffoldWithPlayer();
    FakeHttpServer server;
    features::player::PlayerScreenState* screen = filmWithTracks(*this, server);
    ASSERT_NE(screen, nullptr) << "no film with its tracks; focus at " << focusPath().toStdString();
    click(visualChild(item(u"playerBottomBar"_s), u"playerButton_settings"_s));
    ASSERT_TRUE(waitUntil([&] { return shown(u"tracksSheet"_s); }, 3'000));
    const QQuickItem* panel = item(u"tracksSheetPanel"_s);
    const QQuickItem* label = item(u"trackOption_a:1"_s)
                                  ? item(u"trackOption_a:1"_s)->findChild<QQuickItem*>(u"trackOptionLabel"_s)
                                  : nullptr;
    ASSERT_TRUE(panel && label);
    const QPointF labelEnd = label->mapToScene(QPointF(label->width(), 0));
    const QPointF panelEnd = panel->mapToScene(QPointF(panel->width(), 0));
    EXPECT_GT(labelEnd.x(), panelEnd.x() - 80) << "the row does not start on the right";
    EXPECT_EQ(label->property("effectiveHorizontalAlignment").toInt(), int(Qt::AlignRight));
    shots(u"tracks_sheet_rtl"_s);
    press(Qt::Key_Escape);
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
    // The keys reach the player once its page holds the focus (after the push, on a loaded
    // machine a moment after the first picture).
    ASSERT_TRUE(waitUntil([&] { return focusIn(u"playerScreen"_s); }, 5'000)) << focusPath().toStdString();
    press(Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return screen->controls()->controlsVisible(); }, 2'000)) << focusPath().toStdString();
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
    ASSERT_TRUE(waitUntil([&] { return !screen->guide()->programmeRows()->rows().empty(); }, 10'000));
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

TEST_F(PlayerOnScreen, AFilmWhoseConnectionDropsAt12SecondsReopensThere) {
    showScaffoldWithPlayer();
    // Not 127.0.0.1, which the player counts as this machine's own files (they are not reopened).
    FakeHttpServer stream(FakeHttpServer::Options{.host = "127.0.0.2"});
    QFile clip(media::mpegTs({.seconds = 30, .height = 360}));
    ASSERT_TRUE(clip.open(QIODevice::ReadOnly));
    const std::string body = clip.readAll().toStdString();
    std::atomic<int> requests{0};
    std::atomic<bool> rangeFromCut{false};
    const long long cut = (long long)body.size() * 12 / 30;
    stream.route("/movie/viewer/secret/8.ts", [&](const RecordedRequest& r) {
        FakeResponse answer{.body = body, .contentType = "video/mp2t"};
        // The first answer breaks off 12 s into the film; the ones after it are whole.
        if (++requests == 1) answer.dropAfterBytes = cut;
        const std::string range = r.header("range");
        if (requests > 1 && range.rfind("bytes=", 0) == 0 && std::stoll(range.substr(6)) >= cut / 2)
            rangeFromCut = true;
        return answer;
    });
    play(stream, "/movie/viewer/secret/8.ts", u"Cut Film"_s, playback::PlayKind::Vod, 30);
    ASSERT_TRUE(waitUntil([&] { return shown(u"playerScreen"_s); }, 10'000));
    features::player::PlayerScreenState* screen = presenter->current();
    ASSERT_NE(screen, nullptr);
    ASSERT_TRUE(waitUntil([&] { return screen->engine()->positionMs() > 9'000; }, 40'000)) << "the film never played";
    ASSERT_TRUE(waitUntil([&] { return rangeFromCut.load() || !shown(u"playerScreen"_s); }, 40'000))
        << "no reopen where the film stopped";
    ASSERT_TRUE(shown(u"playerScreen"_s)) << "the cut film closed as if it had finished";
    ASSERT_TRUE(waitUntil([&] { return screen->engine()->positionMs() > 13'000; }, 30'000))
        << "the film did not play on from 12 s";
    EXPECT_FALSE(screen->hasError());
    EXPECT_TRUE(waitUntil([&] { return pictureShown(); }, 5'000));
    shots(u"film_after_cut"_s);
    press(Qt::Key_Escape);
    press(Qt::Key_Escape);
    expectScreenGone();
}

TEST_F(PlayerOnScreen, ALiveLineCutEvery8SecondsShowsTheWaitAtOnceAndComesBackOnTheFirstReconnect) {
    showScaffoldWithPlayer();
    QFile clip(media::mpegTs({.seconds = 60, .height = 360}));
    ASSERT_TRUE(clip.open(QIODevice::ReadOnly));
    const std::string body = clip.readAll().toStdString();
    std::atomic<int> requests{0};
    // Every answer breaks off after 8 s of video until the player's own reconnect: from then on
    // the line holds, so whether the first reconnect brings the picture back does not hang on
    // how fast a loaded machine refills before the next cut.
    std::atomic<bool> healed{false};
    FakeHttpServer stream;
    stream.route("/live/viewer/secret/4.ts", [&](const RecordedRequest&) {
        ++requests;
        return FakeResponse{.body = body,
                            .contentType = "video/mp2t",
                            .dropAfterBytes = healed ? -1LL : (long long)body.size() * 8 / 60};
    });
    play(stream, "/live/viewer/secret/4.ts", u"Cut Line"_s, playback::PlayKind::Live);
    ASSERT_TRUE(waitUntil([&] { return shown(u"playerScreen"_s); }, 10'000));
    features::player::PlayerScreenState* screen = presenter->current();
    ASSERT_NE(screen, nullptr);
    ASSERT_TRUE(waitUntil([&] { return screen->engine()->positionMs() > 2'000; }, 30'000)) << "nothing played";
    // The line stops: the wait shows while the picture stands still, and the first reconnect asks
    // the server again.
    ASSERT_TRUE(waitUntil([&] { return screen->stateOverlayName() != QString(); }, 30'000))
        << "the stall showed nothing";
    ASSERT_TRUE(waitUntil([&] { return shown(u"playerConnecting"_s) || shown(u"playerSpinner"_s); }, 3'000));
    shots(u"live_stalled"_s);
    // libmpv asks again by itself before it gives the line up; the reconnect's request comes after.
    ASSERT_TRUE(waitUntil([&] { return screen->reconnecting(); }, 30'000)) << "the cut line was never handed over";
    const int handedOver = requests;
    healed = true;
    // "Reconnecting…" on its backing over the still picture.
    EXPECT_TRUE(waitUntil([&] { return shown(u"playerConnectingBacking"_s); }, 3'000));
    shots(u"live_reconnecting"_s);
    ASSERT_TRUE(waitUntil([&] { return requests > handedOver; }, 30'000)) << "the first reconnect sent no request";
    EXPECT_EQ(screen->reconnectStep(), 1) << "the first reconnect did not bring it back";
    ASSERT_TRUE(waitUntil([&] { return screen->stateOverlayName().isEmpty(); }, 30'000)) << "never played again";
    EXPECT_EQ(screen->reconnectStep(), 1);
    EXPECT_FALSE(screen->hasError());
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

// Record now by the mouse: the player lets go of the stream, plays the recorder's relay and shows
// the REC badge over the picture; stopping by the keys goes back to the live address.
TEST_F(PlayerOnScreen, RecordingALiveChannelShowsTheRecBadgeAndStoppingReturnsToTheLiveStream) {
    showScaffoldWithPlayer();
    LoopbackRecorder recorder;
    recorder.cells = &cells();
    cells().overrideValue(state::recorderProvider, static_cast<state::Recorder*>(&recorder));
    QFile clip(media::mpegTs({.seconds = 60, .height = 360}));
    ASSERT_TRUE(clip.open(QIODevice::ReadOnly));
    const std::string body = clip.readAll().toStdString();
    FakeHttpServer stream;
    stream.route("/live/viewer/secret/1.ts", FakeResponse{.body = body, .contentType = "video/mp2t"});
    stream.route("/rec/1.ts", FakeResponse{.body = body, .contentType = "video/mp2t"});
    recorder.relay = stream.url(u"/rec/1.ts"_s).toString();
    const QString live = stream.url(u"/live/viewer/secret/1.ts"_s).toString();
    play(stream, "/live/viewer/secret/1.ts", u"Loopback One"_s, playback::PlayKind::Live);
    ASSERT_TRUE(waitUntil([&] { return shown(u"playerScreen"_s); }, 10'000)) << "the player was not pushed";
    features::player::PlayerScreenState* screen = presenter->current();
    ASSERT_NE(screen, nullptr);
    ASSERT_TRUE(waitUntil([&] { return screen->engine()->positionMs() > 1000 && pictureShown(); }, 30'000));
    EXPECT_FALSE(shown(u"playerRecordingBadge"_s));

    drive.walkItemTree = true; // the bar's buttons are a Repeater's
    QTest::mouseMove(window, QPoint(window->width() / 2, window->height() / 3));
    settle(50);
    QTest::mouseMove(window, QPoint(window->width() / 2 + 40, window->height() / 3));
    ASSERT_TRUE(waitUntil([&] { return screen->controls()->controlsVisible(); }, 3'000));
    QQuickItem* record = nullptr;
    ASSERT_TRUE(waitUntil(
        [&] { return (record = visualChild(item(u"playerBottomBar"_s), u"playerButton_toggleRecording"_s)); }, 3'000))
        << "no record button on a live channel";
    click(record);
    ASSERT_TRUE(waitUntil([&] { return recorder.starts == 1 && screen->playable().url() == recorder.relay; }, 10'000))
        << "the player did not move to the relay";
    ASSERT_TRUE(waitUntil([&] { return screen->engine()->positionMs() > 1000 && pictureShown(); }, 30'000))
        << "the relay did not play";
    ASSERT_TRUE(waitUntil([&] { return shown(u"playerRecordingBadge"_s); }, 3'000));
    EXPECT_TRUE(item(u"playerRecordingBadgeText"_s)->property("text").toString().startsWith(u"REC 01:0"_s));
    shots(u"recording_controls"_s);
    ASSERT_TRUE(waitUntil([&] { return !screen->controls()->controlsVisible(); }, 10'000));
    shots(u"recording_badge"_s);

    press(Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return focusIn(u"playerButton_playPause"_s); }, 3'000)) << focusPath().toStdString();
    ASSERT_TRUE(moveTo(u"playerButton_toggleRecording"_s, Qt::Key_Right)) << focusPath().toStdString();
    press(Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return recorder.stops == 1 && screen->playable().url() == live; }, 10'000))
        << "stopping did not go back to the live address";
    EXPECT_TRUE(waitUntil([&] { return !shown(u"playerRecordingBadge"_s); }, 3'000));
    EXPECT_TRUE(waitUntil([&] { return screen->controls()->snackText() == u"Recording stopped"_s; }, 3'000));
    press(Qt::Key_Escape);
    press(Qt::Key_Escape);
    expectScreenGone();
}

} // namespace
