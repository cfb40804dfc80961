// Multi-View in a real window on an X display (ctest runs it under xvfb-run): two loopback live
// streams play at once through libmpv into the two panes, the second one added by the mouse and
// chosen by keys, and the sound follows a click and a chip. Pictures at 1920x1080 and 1280x720.
#include "features/multiview/MultiViewPicker.h"

#include "state/CatalogueTestUtil.h"
#include "state/live/RecentChannelCells.h"
#include "support/Async.h"
#include "support/FakeHttpServer.h"
#include "support/MediaFixtures.h"
#include "support/QmlHarness.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QGuiApplication>
#include <QQuickWindow>

using namespace tarvo;
using namespace tarvo::test;
using namespace Qt::StringLiterals;
using features::multiview::MultiViewPicker;
using features::multiview::MultiViewState;
using playback::Playable;

namespace {

// Share of pixels that are not near-black, and distinct colours at 4 bits per channel, in `area`.
std::pair<double, int> pictureStats(const QImage& image, QRect area) {
    // Samples every fourth pixel both ways, about a sixteenth of the area. QRect's right() and
    // bottom() name the last column and row inside it, and the loops stop before those.
    QSet<int> colours;
    int lit = 0, total = 0;
    for (int y = area.top(); y < area.bottom(); y += 4) {
        for (int x = area.left(); x < area.right(); x += 4) {
            const QRgb p = image.pixel(x, y);
            ++total;
            if (qRed(p) + qGreen(p) + qBlue(p) > 60) ++lit;
            // Four bits per channel keep small shade differences from counting as new colours: red
            // 200, green 100, blue 50 become 12, 6 and 3, packed as 0xC63.
            colours.insert((qRed(p) >> 4) << 8 | (qGreen(p) >> 4) << 4 | (qBlue(p) >> 4));
        }
    }
    // An area that yields no samples gets a share of 0 instead of a division by zero.
    return {total ? double(lit) / total : 0, int(colours.size())};
}

Playable loopback(const FakeHttpServer& server, const QString& id, const QString& title) {
    // The path has to match a route set in SetUp: id "1" gives /live/viewer/secret/1.ts. Any other
    // id would have no stream behind it.
    return Playable({.url = server.url(u"/live/viewer/secret/"_s + id + u".ts"_s).toString(),
                     .title = title,
                     .kind = playback::PlayKind::Live,
                     .contentId = id,
                     .playlistId = u"p1"_s});
}

class MultiViewOnScreen : public ::testing::TestWithParam<QSize> {
protected:
    void SetUp() override {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            GTEST_SKIP() << "needs an X display; ctest runs this under xvfb-run";
        // Qt needs the graphics API chosen before the first QQuickWindow is constructed, so this
        // comes ahead of the harness.
        QQuickWindow::setGraphicsApi(QSGRendererInterface::OpenGL);
        QFile clip(media::mpegTs({.seconds = 30, .height = 720}));
        ASSERT_TRUE(clip.open(QIODevice::ReadOnly));
        const std::string body = clip.readAll().toStdString();
        for (const char* path : {"/live/viewer/secret/1.ts", "/live/viewer/secret/2.ts"})
            server.route(path, FakeResponse{.body = body, .contentType = "video/mp2t"});
        f.repo->channels = {LiveChannel(u"1"_s, u"Loopback One"_s), LiveChannel(u"2"_s, u"Loopback Two"_s)};
        f.fx.setPlaylists({playlistRow(u"p1"_s, true)});
        ASSERT_TRUE(
            waitUntil([&] { return !f.fx.container.read(state::recentlyWatchedChannelsProvider).isLoading(); }));
        const QList<Playable> zap{loopback(server, u"1"_s, u"Loopback One"_s),
                                  loopback(server, u"2"_s, u"Loopback Two"_s)};
        // Made before the view, which gets a raw pointer to it. The first zap entry is also the
        // channel the view opens with, in the left pane.
        picker = std::make_unique<MultiViewPicker>(zap.front().title());
        view = std::make_unique<MultiViewState>(f.fx.container, zap.front(), zap, picker.get(),
                                                [this](const player::MediaKitFlags& flags) {
                                                    player::MediaKitFlags quiet = flags;
                                                    quiet.audioOutput = u"null"_s;
                                                    quiet.hwdec = u"no"_s; // no GPU under Xvfb: no probing
                                                    auto engine = std::make_unique<player::MediaKitEngine>(quiet);
                                                    // Ownership goes to the caller with the return; only
                                                    // a raw pointer stays here. Engines are listed in
                                                    // the order they are made, so index 0 stands for the
                                                    // left pane and 1 for the right one.
                                                    engines.push_back(engine.get());
                                                    return engine;
                                                });
        h = std::make_unique<QmlHarness>(GetParam());
        ASSERT_TRUE(h->loadData(
            "import QtQuick\nimport TarvoTV.Multiview\nMultiViewScreen { focus: true }",
            QUrl(u"qrc:/harness/Page.qml"_s),
            {{u"view"_s, QVariant::fromValue(view.get())}, {u"picker"_s, QVariant::fromValue(picker.get())}}))
            << h->errors().toStdString();
    }
    void TearDown() override {
        // GoogleTest runs TearDown even when SetUp skipped or failed, so either pointer may still
        // be null. The view closes while the window exists, and the event loop then gets time to
        // finish the work.
        if (view) view->close();
        if (h) h->settle(300);
    }
    QImage shot(const char* step) {
        h->settle(300);
        // The size is part of the name so that the two runs keep separate pictures, for example
        // multiview_left_only_1280x720.
        return h->snap(
            u"multiview_%1_%2x%3"_s.arg(QString::fromLatin1(step)).arg(GetParam().width()).arg(GetParam().height()));
    }
    bool playing(int pane) const {
        // at() throws when the pane has no engine yet, so pane 1 may be asked about only after a
        // right channel was chosen. A rendered frame alone is not enough; the position must also
        // have passed one second.
        auto* e = engines.at(std::size_t(pane));
        return e->hasRenderedFirstFrame() && e->positionMs() > 1000;
    }
    // Waits until the pane with the sound has volume and the other has none.
    bool soundOn(int pane) const {
        return waitUntil(
            [&] {
                // Needs both engines, since 1 - pane picks the other one. The view's own idea of
                // the active pane and the players' real volumes must agree at the same moment.
                return view->active() == pane && engines.at(std::size_t(pane))->volume() >= 99 &&
                       engines.at(std::size_t(1 - pane))->volume() <= 1;
            },
            5'000);
    }
    // Both halves of the window show a test picture.
    void expectBothPictures(const QImage& image) {
        // Leaves out four columns around the middle: at 1280 wide the left area covers 0 to 637
        // and the right one 642 to 1279, so neither picks up its neighbour's edge.
        const int half = image.width() / 2;
        for (const QRect area : {QRect(0, 0, half - 2, image.height()), QRect(half + 2, 0, half - 2, image.height())}) {
            const auto [lit, colours] = pictureStats(image, area);
            // The two limits work together: a black pane fails the first, and a pane filled with
            // one flat bright colour passes it but fails the second.
            EXPECT_GT(lit, 0.3) << "pane at x=" << area.x();
            EXPECT_GT(colours, 40) << "pane at x=" << area.x();
        }
    }

    // Members are destroyed from the bottom up: the window goes before the view it shows, the view
    // before its picker, and the server and catalogue last.
    CatalogueFixture f;
    FakeHttpServer server;
    std::unique_ptr<MultiViewPicker> picker;
    std::unique_ptr<MultiViewState> view;
    std::vector<player::MediaKitEngine*> engines;
    std::unique_ptr<QmlHarness> h;
};

TEST_P(MultiViewOnScreen, TwoStreamsPlaySideBySideAndTheSoundFollowsTheChosenPane) {
    ASSERT_TRUE(waitUntil([&] { return playing(0); }, 20'000)) << "the left channel did not play";
    shot("left_only");

    // The add button by mouse; the one playlist goes straight to its channels; the second row by keys.
    QQuickItem* add = h->item(u"multiViewAdd"_s);
    ASSERT_NE(add, nullptr);
    h->click(add);
    ASSERT_TRUE(waitUntil([&] { return picker->sheet() == u"channels"_s; }, 5'000)) << "no channel list";
    shot("channel_list");
    ASSERT_TRUE(h->moveFocusTo(u"multiViewRow_Loopback Two"_s, Qt::Key_Down, 4, 120)) << h->focusedName().toStdString();
    h->press(Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return view->hasRight(); }, 5'000)) << "the chosen row did not reach the right pane";
    EXPECT_EQ(view->rightTitle(), u"Loopback Two"_s);
    // Exactly two engines means that the left one was not rebuilt when the right one came, which
    // keeps the pane numbers valid as indexes below.
    ASSERT_EQ(engines.size(), 2u);
    ASSERT_TRUE(waitUntil([&] { return playing(1); }, 20'000)) << "the right channel did not play";
    EXPECT_TRUE(playing(0)) << "the left pane stopped when the right one started";
    EXPECT_TRUE(soundOn(1)) << "the new channel did not take the sound";
    h->settle(500);
    expectBothPictures(shot("both_playing"));

    // A click on the left pane's video gives it the sound; the right pane's chip takes it back.
    const QRectF leftPane = QmlHarness::sceneRect(h->item(u"multiViewVideo0"_s));
    h->clickAt(leftPane.center().toPoint());
    EXPECT_TRUE(soundOn(0)) << "a click on the left pane did not move the sound";
    shot("sound_left");
    ASSERT_TRUE(h->moveFocusTo(u"multiViewChip1"_s, Qt::Key_Tab, 8, 80)) << h->focusedName().toStdString();
    h->press(Qt::Key_Return);
    EXPECT_TRUE(soundOn(1)) << "select on the right chip did not move the sound";
    shot("sound_right");
}

INSTANTIATE_TEST_SUITE_P(Sizes, MultiViewOnScreen, ::testing::Values(QSize(1920, 1080), QSize(1280, 720)),
                         [](const auto& info) {
                             // GoogleTest allows only letters, digits and underscores in these
                             // names, hence "1920x1080" with a plain x.
                             return std::to_string(info.param.width()) + "x" + std::to_string(info.param.height());
                         });

} // namespace
