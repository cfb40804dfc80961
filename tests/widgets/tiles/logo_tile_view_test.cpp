/*
 * Runs channel logo tiles against a local HTTP server and checks what each one ends up showing:
 * its own logo, a cropped drawing, a resolved logo or lettering. The fixture serves generated PNG
 * files, and its helper hands out a tile whose probe has finished, so tests read a settled mode.
 * Server hit counts show when an address was judged without a request. Tiles share remembered
 * verdicts and the artwork loader, which is why the fixture resets them around each test. The last
 * test loads the real QML tiles and takes a screenshot.
 */
#include "widgets/artwork/ArtworkLoader.h"
#include "widgets/tiles/ChannelLogoTileState.h"

#include "../artwork/ArtworkCacheDir.h"
#include "support/Async.h"
#include "support/FakeHttpServer.h"
#include "support/QmlHarness.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QNetworkAccessManager>
#include <QPainter>

using tarvo::test::FakeHttpServer;
using tarvo::test::FakeResponse;
using tarvo::test::QmlHarness;
using tarvo::ui::ArtworkLoader;
using tarvo::ui::ChannelLogoTileState;

namespace {

// Encodes the image in memory and wraps it as a response. The declared type says nothing about an
// image, so a logo that loads from here did so without that hint.
FakeResponse png(const QImage& img) {
    QByteArray bytes;
    QBuffer buf(&bytes);
    buf.open(QIODevice::WriteOnly);
    img.save(&buf, "PNG");
    FakeResponse r;
    // The conversion copies by length, so zero bytes inside the PNG data survive.
    r.body = bytes.toStdString();
    r.contentType = "application/octet-stream";
    return r;
}

// A logo drawing: a coloured mark with detail, at `mark` inside a canvas of `canvas`.
QImage tileLogo(QSize canvas, QRect mark) {
    QImage img(canvas, QImage::Format_ARGB32);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.fillRect(mark, QColor(0xE5, 0x39, 0x35));
    // The white centre, half as wide and half as high as the mark, gives the drawing a second
    // colour, so it is not one flat area.
    p.fillRect(mark.adjusted(mark.width() / 4, mark.height() / 4, -mark.width() / 4, -mark.height() / 4), Qt::white);
    return img;
}

// Order matters at both ends: the loader gets its cache directory before a tile can ask for
// artwork, and client connections are dropped before the server stops.
class LogoTileTest : public ::testing::Test {
protected:
    void SetUp() override {
        ArtworkLoader::instance(tarvo::test::artworkCacheDir());
        // A verdict outlives the tile that reached it, so one left from another test could answer
        // in place of the probe under test.
        ChannelLogoTileState::clearMemory();
        server.route("/small.png", png(tileLogo({48, 48}, {4, 4, 40, 40})));
        server.route("/thin.png", png(tileLogo({300, 31}, {10, 2, 280, 27})));
        server.route("/good.png", png(tileLogo({200, 100}, {0, 0, 200, 100})));
        server.route("/wide.png", png(tileLogo({800, 200}, {350, 60, 100, 80})));
    }
    void TearDown() override {
        // Idle keep-alive connections are closed here, and the event loop then gets a turn to
        // finish that while the server still runs.
        ArtworkLoader::instance().network()->clearConnectionCache();
        QCoreApplication::processEvents();
        server.stop();
    }
    QString at(const char* path) const { return server.url(QString::fromLatin1(path)).toString(); }

    // A tile state for the address, once its probe has finished.
    std::unique_ptr<ChannelLogoTileState> probed(const QString& url) {
        auto tile = std::make_unique<ChannelLogoTileState>();
        tile->setLogoUrl(url);
        // Lets work queued by the setter begin. The wait below accepts any tile that is not
        // probing, which would include one that has not started yet.
        QCoreApplication::processEvents();
        // EXPECT rather than ASSERT, because ASSERT can only be used in a function that returns
        // nothing. On a timeout the tile is still returned.
        EXPECT_TRUE(tarvo::test::waitUntil([&] { return !tile->probing(); }, 5000));
        return tile;
    }

    FakeHttpServer server;
};

} // namespace

TEST_F(LogoTileTest, RefusedLogosFallBackToLetteringAndAreNotScannedAgain) {
    for (const char* path : {"/small.png", "/thin.png"}) {
        auto tile = probed(at(path));
        EXPECT_TRUE(tile->rejected()) << path;
        EXPECT_EQ(tile->mode(), QStringLiteral("fallback")) << path;
    }
    // A later tile with a refused address takes the verdict without fetching.
    const int before = server.hits("/small.png");
    // The count was taken after the first tile finished, so an equal count afterwards means this
    // second tile caused no request at all.
    auto again = probed(at("/small.png"));
    EXPECT_EQ(again->mode(), QStringLiteral("fallback"));
    EXPECT_EQ(server.hits("/small.png"), before);
}

TEST_F(LogoTileTest, GoodLogoShowsAndALogoOnAWideCanvasIsCroppedToItsDrawing) {
    auto good = probed(at("/good.png"));
    EXPECT_FALSE(good->rejected());
    // The mode may be the plain network logo or its cropped drawing; the test rules out just the
    // lettering.
    EXPECT_NE(good->mode(), QStringLiteral("fallback"));

    auto wide = probed(at("/wide.png"));
    ASSERT_EQ(wide->mode(), QStringLiteral("cropped"));
    // The probe decodes at the drawn width (420 of the 800 published): the crop is in its pixels.
    ASSERT_EQ(wide->cropImage().width(), 420);
    const QRectF crop = wide->cropRect();
    // Crop coordinates refer to the decoded image, so they are scaled back to compare them with
    // the mark. Its left edge at 350 lies near 350 × 420 / 800 = 184 in the decoded copy, and the
    // tolerances absorb scan rounding and margin.
    const double toPublished = 800.0 / 420.0;
    EXPECT_NEAR(crop.left() * toPublished, 350, 8);
    EXPECT_NEAR(crop.width() * toPublished, 100, 16);
}

TEST_F(LogoTileTest, HugeLogoIsProbedAtTheDrawnWidthAndJudgedByItsPublishedSize) {
    // 4000×1000 decodes to 420×105; a 2000×100 banner to 420×21, still no "too small" logo.
    server.route("/huge.png", png(logo({4000, 1000}, {1500, 300, 1000, 400})));
    server.route("/banner.png", png(logo({2000, 100}, {0, 0, 2000, 100})));
    auto huge = probed(at("/huge.png"));
    ASSERT_EQ(huge->mode(), QStringLiteral("cropped"));
    EXPECT_EQ(huge->cropImage().size(), QSize(420, 105));
    // 1500 × 420 / 4000 = 157.5 decoded pixels.
    EXPECT_NEAR(huge->cropRect().left(), 1500 * 420.0 / 4000, 4);

    auto banner = probed(at("/banner.png"));
    // The decoded height of 21 is under the 32 px minimum, so this passes only if the published
    // height of 100 is the one judged.
    EXPECT_FALSE(banner->rejected());
}

TEST_F(LogoTileTest, PlaceholderAddressesAreNeverFetched) {
    // A perfectly good logo is served here, so the fallback can only come from the address itself,
    // and zero hits confirm it.
    server.route("/img/noimage.png", png(tileLogo({200, 100}, {0, 0, 200, 100})));
    auto tile = probed(at("/img/noimage.png"));
    EXPECT_EQ(tile->mode(), QStringLiteral("fallback"));
    EXPECT_EQ(server.hits("/img/noimage.png"), 0);
}

// The test plays the part of the view: setting a resolved address switches the mode at once, and
// canonicalFailed() reports the load failure. No route for /resolved.png is needed, since nothing
// here waits for it to load.
TEST_F(LogoTileTest, ResolvedLogoWinsAndItsFailureFallsBackToTheOwnLogo) {
    auto tile = probed(at("/good.png"));
    // What the own logo shows on its own (the network logo, or its cropped drawing).
    const QString own = tile->mode();
    ASSERT_TRUE(own == u"network" || own == u"cropped") << own.toStdString();
    tile->setCanonicalUrl(at("/resolved.png"));
    EXPECT_EQ(tile->mode(), QStringLiteral("canonical"));
    tile->canonicalFailed();
    EXPECT_EQ(tile->mode(), own);

    // Without a usable own logo a failed resolved logo leaves the lettering.
    auto bare = probed(QString());
    bare->setCanonicalUrl(at("/resolved.png"));
    EXPECT_EQ(bare->mode(), QStringLiteral("canonical"));
    bare->canonicalFailed();
    EXPECT_EQ(bare->mode(), QStringLiteral("fallback"));
}

// Covers the path from the state object to what is drawn, with good, refused and wide logos next
// to tiles that have just a name, including an empty one. The three addresses go into one arg()
// call, so a percent sign inside an address is not taken for a placeholder.
TEST_F(LogoTileTest, ScreenshotOfTilesWithGoodAndBadLogosAndARowOfLiveTiles) {
    QmlHarness h({900, 420});
    ASSERT_TRUE(h.loadData(QStringLiteral(R"(import QtQuick
import TarvoTV
Rectangle {
    color: "#0b0f14"
    Row {
        x: 20; y: 20; spacing: 16
        ChannelLogoTile { objectName: "goodTile"; name: "Good One"; logoUrl: "%1" }
        ChannelLogoTile { objectName: "smallTile"; name: "Sky Sports 1"; logoUrl: "%2" }
        ChannelLogoTile { objectName: "wideTile"; name: "Wide"; logoUrl: "%3" }
    }
    Row {
        x: 20; y: 160; spacing: 12
        LiveTvTile { width: 118; name: "UK - BBC One" }
        LiveTvTile { width: 118; name: "NBA TV" }
        LiveTvTile { width: 118; name: "Capital FM" }
        LiveTvTile { width: 118; name: "" }
        LiveTvTile { width: 220; compact: false; name: "Discovery Kids Extra Long Channel Name" }
    }
    Row {
        x: 20; y: 340; spacing: 12
        ChannelAvatar { width: 48; height: 48; name: "CNN"; showLogo: false }
        ChannelAvatar { width: 48; height: 48; name: "UK | Sky Sports"; showLogo: false; radius: 4 }
    }
})")
                               .arg(at("/good.png"), at("/small.png"), at("/wide.png"))
                               .toUtf8()))
        << h.errors().toStdString();
    ASSERT_TRUE(tarvo::test::waitUntil(
        [&] {
            auto* s = h.item(QStringLiteral("smallTile"))->findChild<ChannelLogoTileState*>();
            auto* w = h.item(QStringLiteral("wideTile"))->findChild<ChannelLogoTileState*>();
            // Both lookups may return null, so the modes are read only once both state objects
            // exist.
            return s && w && s->mode() == u"fallback" && w->mode() == u"cropped";
        },
        5000));
    // The mode can change before the scene has redrawn, so the view gets time to follow it before
    // visibility is checked.
    h.settle(400);
    EXPECT_TRUE(
        h.item(QStringLiteral("smallTile"))->findChild<QQuickItem*>(QStringLiteral("logoFallback"))->isVisible());
    EXPECT_FALSE(
        h.item(QStringLiteral("goodTile"))->findChild<QQuickItem*>(QStringLiteral("logoFallback"))->isVisible());
    // The picture is taken for viewing; its result is not asserted on.
    h.shot(QStringLiteral("logo_and_live_tiles"));
}
