/*
 * Loads an Artwork item from a local fake HTTP server and follows it from the first request to the
 * picture or the icon placeholder. The fixture serves one good and one 404 path, load() puts up
 * the page with the chosen address, and the tests compare the server's hit counts with the item's
 * showsImage property. The fullscreen flag and the device facts are global state: the page reacts
 * to them without being handed either.
 */
#include "support/Async.h"
#include "support/FakeClock.h"
#include "support/FakeHttpServer.h"
#include "support/QmlHarness.h"
#include "widgets/artwork/ArtworkTestKit.h"
#include "widgets/artwork/FullscreenPlayer.h"

#include <gtest/gtest.h>

#include <QQuickItem>

using namespace tarvo::ui;
using tarvo::test::FakeHttpServer;
using tarvo::test::FakeResponse;
using tarvo::test::QmlHarness;
using tarvo::test::ScopedFakeClock;
using tarvo::test::waitUntil;
namespace art = tarvo::test::artwork;

namespace {

const char* kArtworkViewPage = R"(
import QtQuick
import TarvoTV
Item {
    property string address: ""
    Artwork { objectName: "art"; width: 240; height: 360; url: parent.address; icon: "movie" }
}
)";

class ArtworkViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        server.route("/ok.png", art::pictureResponse(600, 900, QColor(200, 60, 60), QColor(20, 20, 80)));
        server.route("/gone.png", FakeResponse::text("gone", 404));
        art::Env::installProvider(h.engine());
    }
    void TearDown() override {
        // The flag lives in a singleton that outlasts the test, so a test ending with it set would
        // hand it on to the next one.
        FullscreenPlayer::instance().setActive(false);
        server.stop();
    }
    void load(const std::string& path) {
        ASSERT_TRUE(h.loadData(kArtworkViewPage, QUrl(QStringLiteral("qrc:/harness/Page.qml")),
                               {{QStringLiteral("address"), server.url(QString::fromStdString(path)).toString()}}))
            << h.errors().toStdString();
    }
    [[nodiscard]] bool showsImage() const { return h.item(QStringLiteral("art"))->property("showsImage").toBool(); }

    // Members are destroyed in reverse order: the page and its engine in h go first, then the
    // server, and env last.
    art::Env env;
    FakeHttpServer server;
    QmlHarness h{QSize(400, 400)};
};

} // namespace

TEST_F(ArtworkViewTest, ShowsThePictureDecodedAtTheDecodeWidth) {
    load("/ok.png");
    ASSERT_TRUE(waitUntil([&] { return showsImage(); }));
    auto* image = h.item(QStringLiteral("artworkImage"));
    // The served picture is 600 pixels wide and the item 240, so an implicit width of 360 shows
    // that the picture was scaled down while decoding.
    EXPECT_EQ(image->property("implicitWidth").toInt(), 360);
    // Cover: the 240 x 360 box is filled exactly by the 2:3 picture.
    EXPECT_DOUBLE_EQ(image->width(), 240);
    EXPECT_DOUBLE_EQ(image->height(), 360);
    EXPECT_EQ(server.hits("/ok.png"), 1);
}

TEST_F(ArtworkViewTest, AFailingAddressIsTriedFourTimesThenByTheFallbackThenNeverAgain) {
    ScopedFakeClock clock;
    load("/gone.png");
    ASSERT_TRUE(waitUntil([&] { return server.hits("/gone.png") == 1; }));
    // A hit is counted when the request reaches the server. The settle lets the 404 arrive and the
    // next try be scheduled before the clock moves.
    h.settle(100);
    // Each delay is checked from both sides: one millisecond short brings no request, the last
    // millisecond brings exactly one. Counting the first load, the hits go 1, 2, 3, 4.
    for (qint64 wait : {500, 1000, 1500}) {
        const int before = server.hits("/gone.png");
        clock->advance(wait - 1);
        h.settle(60);
        EXPECT_EQ(server.hits("/gone.png"), before) << wait;
        clock->advance(1);
        ASSERT_TRUE(waitUntil([&] { return server.hits("/gone.png") == before + 1; })) << wait;
        h.settle(100);
    }
    // The fourth loader try failed: the fallback decoder asks once and marks it dead.
    ASSERT_TRUE(waitUntil([&] { return server.hits("/gone.png") == 5; }));
    // The fifth hit is seen before the client has handled its answer, so the dead mark needs a
    // wait of its own.
    ASSERT_TRUE(waitUntil([&] { return isArtworkDead(server.url(QStringLiteral("/gone.png")).toString()); }));
    // Far beyond the longest delay of 1500 ms, so one more retry would show up as a sixth hit.
    clock->advance(30'000);
    h.settle(200);
    EXPECT_EQ(server.hits("/gone.png"), 5);
    EXPECT_FALSE(showsImage());
    EXPECT_TRUE(h.item(QStringLiteral("iconPlaceholder"))->isVisible());
}

TEST_F(ArtworkViewTest, LetsGoOfItsPictureUnderAFullScreenPlayerOnSmallDevices) {
    ArtworkState::setDeviceFacts(3000, false, 3);
    load("/ok.png");
    ASSERT_TRUE(waitUntil([&] { return showsImage(); }));
    FullscreenPlayer::instance().setActive(true);
    EXPECT_TRUE(waitUntil([&] { return !showsImage(); }));
    FullscreenPlayer::instance().setActive(false);
    EXPECT_TRUE(waitUntil([&] { return showsImage(); }));

    // A device that never measured its memory never hides.
    ArtworkState::setDeviceFacts(0, false, 3);
    FullscreenPlayer::instance().setActive(true);
    // There is no event to wait for when nothing should happen; the settle gives a wrong hide the
    // time to show.
    h.settle(100);
    EXPECT_TRUE(showsImage());
}
