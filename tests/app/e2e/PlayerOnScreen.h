#pragma once

// The program's window with one playlist and its full-screen player on real libmpv (null audio),
// for the on-screen player tests: each runs in a process of its own under xvfb-run.

#include "app/AppRootFixture.h"
#include "app/MainWindowSuite.h"
#include "app/startup/PlayerScreenPresenter.h"
#include "data/database/AppDatabase.h"
#include "features/player/PlayerScreenState.h"
#include "player/MediaKitEngine.h"
#include "state/app/AppCells.h"
#include "state/playback/OpenPlayer.h"
#include "support/MediaFixtures.h"

#include <QFile>
#include <QGuiApplication>
#include <QSet>

#include <iostream>

namespace tarvo::test {

using namespace Qt::StringLiterals;

// Share of pixels that are not near-black, and distinct colours at 4 bits per channel.
inline std::pair<double, int> pictureStats(const QImage& image) {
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
inline QQuickItem* visualChild(QQuickItem* root, const QString& name) {
    if (!root) return nullptr;
    for (QQuickItem* child : root->childItems()) {
        if (child->objectName() == name && child->isVisible()) return child;
        if (QQuickItem* found = visualChild(child, name)) return found;
    }
    return nullptr;
}

// Where a text item's lines end on the right, in window pixels: the inked span follows the
// alignment it draws with, not only its box.
inline double textInkRight(QQuickItem* text) {
    const QRectF box = text->mapRectToScene(QRectF(0, 0, text->width(), text->height()));
    const double ink = text->property("contentWidth").toDouble();
    switch (text->property("effectiveHorizontalAlignment").toInt()) {
    case Qt::AlignRight: return box.right();
    case Qt::AlignHCenter: return box.center().x() + ink / 2;
    default: return box.left() + ink;
    }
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
    // A player left open (a case that failed half-way) goes while its program is still there, and
    // so do the history writes a case left in flight: two round trips through the database's
    // one worker see them and their follow-ups answered before the program's services go.
    void TearDown() override {
        presenter.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        finishDatabaseWrites();
        AppRootFixture::TearDown();
    }
    // A title page's credits and more-like rail, right to left: the heading, the first card and
    // the credit's label end at `edge`, and the credit's value runs on from the label.
    void expectReadingSideRightToLeft(double edge) {
        QQuickItem* heading = item(u"moreLikeHeading"_s);
        QQuickItem* card = item(u"moreLikeCard0"_s);
        QQuickItem* label = item(u"creditLabel"_s);
        QQuickItem* value = item(u"creditValue"_s);
        ASSERT_TRUE(heading && card && label && value);
        EXPECT_NEAR(textInkRight(heading), edge, 2);
        EXPECT_NEAR(card->mapRectToScene(QRectF(0, 0, card->width(), 1)).right(), edge, 2);
        EXPECT_NEAR(textInkRight(label), edge, 2);
        EXPECT_NEAR(textInkRight(value), label->mapToScene(QPointF(0, 0)).x(), 2);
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
    void play(const FakeHttpServer& server, const char* path, QString title, playback::PlayKind kind,
              std::optional<qint64> durationSeconds = std::nullopt, std::optional<QString> subtitle = std::nullopt) {
        opening.emplace(state::openPlayer(&context, cells(),
                                          playback::Playable({.url = server.url(QString::fromLatin1(path)).toString(),
                                                              .title = std::move(title),
                                                              .kind = kind,
                                                              .subtitle = std::move(subtitle),
                                                              .contentId = u"1"_s,
                                                              .playlistId = u"p"_s,
                                                              .durationSeconds = durationSeconds})));
    }

public:
    // A 30 s film playing full screen with its controls brought up by the pointer, focus
    // on play/pause.
    features::player::PlayerScreenState* filmWithControls(FakeHttpServer& server) {
        QFile clip(media::mpegTs({.seconds = 30, .height = 360}));
        if (!clip.open(QIODevice::ReadOnly)) return nullptr;
        server.route("/movie/viewer/secret/7.ts",
                     FakeResponse{.body = clip.readAll().toStdString(), .contentType = "video/mp2t"});
        return openFilm(playback::Playable({.url = server.url(u"/movie/viewer/secret/7.ts"_s).toString(),
                                            .title = u"Loopback Film"_s,
                                            .kind = playback::PlayKind::Vod,
                                            .subtitle = u"Director's cut"_s,
                                            .contentId = u"1"_s,
                                            .playlistId = u"p"_s,
                                            .durationSeconds = 30}));
    }
    // Opens `film` through the open-player guard and waits until it plays with its controls
    // brought up by the pointer, focus on play/pause.
    features::player::PlayerScreenState* openFilm(playback::Playable film) {
        drive.walkItemTree = true; // the bar's buttons are a Repeater's
        opening.emplace(state::openPlayer(&context, cells(), std::move(film)));
        if (!waitUntil([&] { return shown(u"playerScreen"_s); }, 10'000)) return nullptr;
        features::player::PlayerScreenState* screen = presenter->current();
        if (!screen) return nullptr;
        const auto playing = [&] { return screen->engine()->positionMs() > 1000 && pictureShown(); };
        if (!waitUntil([&] { return playing() || screen->hasError(); }, 40'000)) return nullptr;
        if (screen->hasError()) {
            // Under a heavy load libmpv sometimes fails to set up its video output on the first
            // open (also without the overlay): the card's Retry is what a viewer would press.
            std::cerr << "first open failed: " << screen->error()->cause.toStdString() << "; retrying" << std::endl;
            screen->retry();
            if (!waitUntil(playing, 40'000)) return nullptr;
        }
        QTest::mouseMove(window, QPoint(window->width() / 2, window->height() / 3));
        settle(50);
        QTest::mouseMove(window, QPoint(window->width() / 2 + 40, window->height() / 3));
        if (!waitUntil([&] { return focusIn(u"playerButton_playPause"_s); }, 3'000)) return nullptr;
        return screen;
    }

protected:
    // The closed screen is deleted while the program is still there: a film's screen writes
    // its position when it goes.
    void expectScreenGone() {
        EXPECT_TRUE(waitUntil([&] { return !shown(u"playerScreen"_s); }, 10'000)) << "Back did not leave the player";
        EXPECT_TRUE(waitUntil(
            [&] {
                QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
                return presenter->current() == nullptr;
            },
            5'000));
    }
    [[nodiscard]] bool pictureShown() const {
        const auto [lit, colours] = pictureStats(window->grabWindow());
        return lit > 0.4 && colours > 40;
    }

    std::unique_ptr<app::PlayerScreenPresenter> presenter;
    QObject context;
    std::optional<QCoro::Task<>> opening;
};

} // namespace tarvo::test
