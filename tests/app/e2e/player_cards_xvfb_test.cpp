// The player's cards in the window the program opens, on real libmpv: an episode offers the next
// one in the up-next card (keys and mouse), a film that is slow to start shows the pre-roll with
// its slow-start panel, and a dead channel's error card offers Retry and the next channel (keys
// and mouse). Pictures at 1920x1080 and 1280x720, also in Arabic.
#include "app/e2e/PlayerOnScreen.h"
#include "core/i18n/LocaleController.h"

#include <QBuffer>
#include <QLinearGradient>
#include <QPainter>

using namespace tarvo;
using namespace tarvo::test;

namespace {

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

class CardsOnScreen : public PlayerOnScreen {
protected:
    // The window in English and then in Arabic (right to left), at both sizes.
    void shotsInBothDirections(const QString& name) {
        shots(name);
        i18n::LocaleController::instance().setLanguage(u"ar"_s);
        settle(300);
        shots(name + u"_ar"_s);
        i18n::LocaleController::instance().setLanguage(u"en"_s);
        settle(300);
    }
};

// Two episodes of a series: the first a 60 s HLS programme on a server of the test's, the
// second on the panel (the next episode's address is built from the playlist's login).
class UpNextOnScreen : public CardsOnScreen {
protected:
    void SetUp() override {
        CardsOnScreen::SetUp();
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
        // Paused first, so a slow machine cannot play on into the switch 30 s before the end.
        (void)await(engine->pause());
        (void)await(engine->seek(engine->durationMs() - 45'000));
        ASSERT_TRUE(waitUntil([&] { return screen->upNext()->visible(); }, 10'000)) << "no up-next card";
        ASSERT_TRUE(waitUntil([&] { return shown(u"playerUpNextCard"_s); }, 3'000));
        // Paused, the controls show and hold the highlight; Back hides them and gives it to the card.
        if (screen->controls()->controlsVisible()) press(Qt::Key_Escape);
        ASSERT_TRUE(waitUntil([&] { return !screen->controls()->controlsVisible(); }, 3'000));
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
    EXPECT_EQ(upNext->focus(), 1) << "focus at " << focusPath().toStdString()
                                  << (window->isActive() ? "" : ", window inactive");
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
TEST_F(CardsOnScreen, ASlowFilmShowsThePreRollAndItsSlowPanelByKeysAndMouse) {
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
    EXPECT_TRUE(waitUntil([&] { return focusIn(u"preRollWait"_s); }, 3'000))
        << "Keep waiting does not hold the focus: " << focusPath().toStdString();
    shots(u"preroll_slow"_s);
    press(Qt::Key_Return);
    EXPECT_TRUE(waitUntil([&] { return !shown(u"preRollSlowPanel"_s); }, 3'000)) << "Keep waiting left the panel up";
    EXPECT_TRUE(shown(u"playerPreRoll"_s));
    press(Qt::Key_Escape);
    ASSERT_TRUE(waitUntil([&] { return !shown(u"playerScreen"_s); }, 10'000));
    ASSERT_TRUE(waitUntil([&] { return !cells().read(state::playerGuardProvider).playerRouteOpen(); }, 5'000));

    // The mouse: Back on the panel leaves the player.
    openSlowFilm();
    // The new screen's own panel: the closed screen's page may linger unseen until its deferred
    // delete, and its panel still answers to the name.
    const auto slowPanelUp = [&] {
        features::player::PlayerScreenState* now = presenter->current();
        return now && now->preRoll() && now->preRoll()->slowVisible() && shown(u"preRollSlowPanel"_s);
    };
    ASSERT_TRUE(waitUntil(slowPanelUp, 40'000));
    ASSERT_TRUE(waitUntil([&] { return focusIn(u"preRollWait"_s); }, 3'000))
        << "the panel never settled: " << focusPath().toStdString() << "; the screen's panel is "
        << (presenter->current() && presenter->current()->preRoll() && presenter->current()->preRoll()->slowVisible()
                ? "up"
                : "not up");
    click(u"preRollBack"_s);
    EXPECT_TRUE(waitUntil([&] { return !shown(u"playerScreen"_s); }, 10'000)) << "Back on the panel did not leave";
}

// Three channels of which the first two are dead: the card of a dead channel offers Retry and
// Next channel; the keys take the viewer to the second (dead again), the mouse on to the third,
// which plays.
TEST_F(CardsOnScreen, ADeadChannelsCardZapsAwayByKeysAndByMouse) {
    showScaffoldWithPlayer();
    drive.walkItemTree = true; // the card's buttons are a Repeater's
    FakeHttpServer stream;
    QFile clip(media::mpegTs({.seconds = 30, .height = 360}));
    ASSERT_TRUE(clip.open(QIODevice::ReadOnly));
    const std::string body = clip.readAll().toStdString();
    QList<playback::Playable> channels;
    for (int i = 0; i < 3; ++i) {
        const std::string path = "/live/viewer/secret/" + std::to_string(i + 1) + ".ts";
        if (i < 2) stream.route(path, FakeResponse::text("gone", 404));
        else stream.route(path, FakeResponse{.body = body, .contentType = "video/mp2t"});
        channels.append(playback::Playable({.url = stream.url(QString::fromStdString(path)).toString(),
                                            .title = u"Channel %1"_s.arg(i + 1),
                                            .kind = playback::PlayKind::Live,
                                            .contentId = QString::number(i + 1),
                                            .playlistId = u"p"_s}));
    }
    state::OpenPlayerOptions options;
    options.zap = playback::LiveZapContext(channels, 0);
    opening.emplace(state::openPlayer(&context, cells(), channels[0], std::move(options)));
    ASSERT_TRUE(waitUntil([&] { return shown(u"playerScreen"_s); }, 10'000));
    features::player::PlayerScreenState* screen = presenter->current();
    ASSERT_NE(screen, nullptr);
    const auto cardButton = [&](const QString& action) {
        return visualChild(item(u"playerErrorCard"_s), u"cardButton_"_s + action);
    };
    ASSERT_TRUE(waitUntil([&] { return shown(u"playerErrorCard"_s) && cardButton(u"next"_s); }, 60'000))
        << "no card with the next channel";
    EXPECT_TRUE(waitUntil([&] { return focused(cardButton(u"retry"_s)); }, 3'000)) << focusPath().toStdString();
    EXPECT_EQ(cardButton(u"next"_s)->property("label").toString(), u"Next channel"_s);
    shotsInBothDirections(u"error_card_live"_s);

    press(Qt::Key_Right);
    EXPECT_TRUE(focused(cardButton(u"next"_s))) << "Right did not reach Next channel: " << focusPath().toStdString();
    press(Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return screen->zapContext()->index() == 1; }, 5'000)) << "Enter did not zap";
    ASSERT_TRUE(waitUntil([&] { return shown(u"playerErrorCard"_s) && cardButton(u"next"_s); }, 60'000))
        << "the second dead channel showed no card";
    click(cardButton(u"next"_s));
    ASSERT_TRUE(waitUntil([&] { return screen->zapContext()->index() == 2; }, 5'000)) << "the click did not zap";
    ASSERT_TRUE(waitUntil([&] { return screen->engine()->positionMs() > 1000; }, 30'000)) << "the third never played";
    EXPECT_FALSE(screen->hasError());
    press(Qt::Key_Escape);
    press(Qt::Key_Escape);
    EXPECT_TRUE(waitUntil([&] { return !shown(u"playerScreen"_s); }, 10'000));
}

} // namespace
