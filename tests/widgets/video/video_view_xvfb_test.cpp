// Renders a real stream through the video view on an X display (ctest runs it under xvfb-run):
// the offscreen platform uses the software scene graph, which shows no video.
#include "player/MediaKitEngine.h"

#include "support/Async.h"
#include "support/FakeHttpServer.h"
#include "support/MediaFixtures.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QQmlApplicationEngine>
#include <QQmlExtensionPlugin>
#include <QQuickWindow>
#include <QSet>
#include <QTest>

Q_IMPORT_QML_PLUGIN(TarvoTVPlugin)

using namespace tarvo;
using namespace tarvo::player;
using namespace tarvo::test;

namespace {

// Two numbers that tell a black window from a drawn picture without comparing exact pixels.
struct PictureStats {
    double litShare{0}; // share of pixels that are not near-black
    int colours{0};     // distinct colours at 4 bits per channel
};

// Samples every second pixel in both directions, a quarter of the image: 640 by 360 gives 320 *
// 180 = 57,600 samples.
PictureStats stats(const QImage& image) {
    PictureStats s;
    QSet<int> colours;
    int lit = 0, total = 0;
    for (int y = 0; y < image.height(); y += 2) {
        for (int x = 0; x < image.width(); x += 2) {
            const QRgb p = image.pixel(x, y);
            ++total;
            // The three channels are summed, so (20, 20, 20) makes 60 and still counts as dark,
            // while (0, 0, 61) counts as lit.
            if (qRed(p) + qGreen(p) + qBlue(p) > 60) ++lit;
            // The top four bits of each channel are packed into one 12-bit key: (255, 128, 0)
            // becomes 0xF80. Small differences in shade fall into the same key.
            colours.insert((qRed(p) >> 4) << 8 | (qGreen(p) >> 4) << 4 | (qBlue(p) >> 4));
        }
    }
    // An image without pixels gives a share of 0 instead of a division by zero.
    s.litShare = total ? double(lit) / total : 0;
    s.colours = int(colours.size());
    return s;
}

TEST(VideoView, ShowsTheStreamPictureInAQmlWindow) {
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        GTEST_SKIP() << "needs an X display; ctest runs this under xvfb-run";
    // Qt Quick takes the graphics API when the first window sets up its scene graph, so this has
    // to come before the QML is loaded.
    QQuickWindow::setGraphicsApi(QSGRendererInterface::OpenGL);

    FakeHttpServer server;
    QFile clip(media::mpegTs({.seconds = 20, .height = 360}));
    clip.open(QIODevice::ReadOnly);
    server.route("/live/u/p/1.ts", FakeResponse{.body = clip.readAll().toStdString(), .contentType = "video/mp2t"});

    MediaKitEngine engine(MediaKitFlags{
        .hwdec = QStringLiteral("no"), .desktop = true, .isLive = true, .audioOutput = QStringLiteral("null")});
    ASSERT_TRUE(engine.initError().isEmpty());

    QQmlApplicationEngine qml;
    qml.addImportPath(QStringLiteral("qrc:/qt/qml"));
    // The window declares player as a required property, so it must be given at creation; without
    // it no root object would be made.
    qml.setInitialProperties({{QStringLiteral("player"), QVariant::fromValue<QObject*>(&engine)}});
    qml.loadData(R"(
        import QtQuick
        import TarvoTV
        Window {
            required property QtObject player
            width: 640; height: 360; visible: true; color: "black"
            readonly property real shownPosition: video.state.position
            readonly property bool shownFirstFrame: video.state.firstFrameSeen
            VideoView { id: video; anchors.fill: parent; engine: player; fit: "contain" }
        }
    )");
    ASSERT_EQ(qml.rootObjects().size(), 1);
    auto* window = qobject_cast<QQuickWindow*>(qml.rootObjects().first());
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    // The baseline is taken before the stream is opened, while the window shows only its black
    // background.
    const PictureStats before = stats(window->grabWindow());
    EXPECT_FALSE(window->property("shownFirstFrame").toBool());

    await(engine.open(server.url(QStringLiteral("/live/u/p/1.ts")).toString(), {}, false));
    // Waits for both a drawn frame and more than one second of playback, so a single still frame
    // is not enough. Gives up after 15 seconds.
    ASSERT_TRUE(waitUntil([&] { return engine.hasRenderedFirstFrame() && engine.positionMs() > 1000; }, 15'000));
    // Bindings on the view's state follow the engine's state as it is published.
    EXPECT_TRUE(window->property("shownFirstFrame").toBool());
    // The comparison is exact: the view passes the engine's milliseconds on unchanged.
    EXPECT_EQ(window->property("shownPosition").toDouble(), double(engine.positionMs()));
    // Keeps the event loop running, so the window can go on drawing before it is grabbed.
    QTest::qWait(300);
    const QImage shot = window->grabWindow();
    const QString path = QStringLiteral(TARVO_TEST_CACHE_DIR) + QStringLiteral("/../video_view_screenshot.png");
    EXPECT_TRUE(shot.save(path));
    const PictureStats after = stats(shot);

    EXPECT_LT(before.litShare, 0.01);
    // testsrc2: a colourful pattern over the whole 16:9 picture.
    EXPECT_GT(after.litShare, 0.5) << "screenshot at " << path.toStdString();
    // Guards against a picture that is lit but flat: one plain colour would pass the share check
    // and count as 1 here.
    EXPECT_GT(after.colours, 40);
    await(engine.dispose());
}

} // namespace
