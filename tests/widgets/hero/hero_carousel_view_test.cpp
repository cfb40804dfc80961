#include "support/FakeClock.h"
#include "support/FakeHttpServer.h"
#include "support/QmlHarness.h"
#include "widgets/artwork/ArtworkTestKit.h"

#include <gtest/gtest.h>

#include <QQuickItem>

using tarvo::test::FakeHttpServer;
using tarvo::test::QmlHarness;
using tarvo::test::ScopedFakeClock;
namespace art = tarvo::test::artwork;

namespace {

// A page with a button above a carousel; `slides` picks how many slides it gets. Pictures come
// from the fake server; the third slide is a feature slide painted from its gradient.
const char* kPage = R"(
import QtQuick
import TarvoTV
DpadRescue {
    id: page
    property int slides: 3
    property string base: ""
    property int watched: -1
    TarvoDialogButton { objectName: "above"; x: 40; y: 4; label: "Above" }
    HeroCarousel {
        id: hero
        objectName: "hero"
        y: 60
        width: page.width
        height: page.height - 120
        upAction: function() { FocusKit.moveFocus(page.children[0]) }
        items: {
            const all = [
                { id: "m1", title: "The Long Night", badge: "New", secondBadge: "Movie", rating: "7.8",
                  tagline: "2023 · Drama · 2h 4m", description: "A lighthouse keeper and a stranded pilot wait out the longest night of the year on a rock in the North Sea, while the radio brings news neither of them wants to hear.",
                  backdropUrl: page.base + "/backdrop1.png", posterUrl: page.base + "/poster1.png",
                  onWatch: function() { page.watched = 0 }, onMoreInfo: function() {}, progress: 0.4, progressLabel: "48 min left" },
                { id: "m2", title: "Harbour Lights", badge: "Jump back in", subtitle: "Season 2 · Episode 5", rating: "0",
                  description: "Fishing families of a small port town.", backdropUrl: page.base + "/backdrop2.png",
                  onWatch: function() { page.watched = 1 } },
                { id: "hub", title: "Free Hub", badge: "Free", gradient: ["#203A43", "#2C5364"], icon: "explore",
                  tagline: "Radio, podcasts and more", keepTaglineCase: true, onWatch: function() { page.watched = 2 } }
            ]
            return all.slice(0, page.slides)
        }
    }
}
)";

class HeroCarouselViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        server.route("/backdrop1.png", art::pictureResponse(1100, 620, QColor(40, 70, 120), QColor(180, 110, 60)));
        server.route("/backdrop2.png", art::pictureResponse(1100, 620, QColor(30, 110, 90), QColor(20, 30, 60)));
        server.route("/poster1.png", art::pictureResponse(400, 600, QColor(150, 40, 60), QColor(30, 20, 40)));
    }
    void TearDown() override { server.stop(); }

    bool load(QmlHarness& h, int slides) {
        art::Env::installProvider(h.engine());
        const bool ok = h.loadData(kPage, QUrl(QStringLiteral("qrc:/harness/Page.qml")),
                                   {{QStringLiteral("slides"), slides},
                                    {QStringLiteral("base"), server.url(QStringLiteral("/")).toString().chopped(1)}});
        EXPECT_TRUE(ok) << h.errors().toStdString();
        h.settle(150);
        return ok;
    }
    static QObject* mechanics(QmlHarness& h) {
        return h.item(QStringLiteral("hero"))->property("carouselState").value<QObject*>();
    }
    static int current(QmlHarness& h) { return h.item(QStringLiteral("hero"))->property("currentIndex").toInt(); }
    static void focus(QmlHarness& h, const QString& name) {
        h.item(name)->forceActiveFocus();
        h.settle(50);
    }

    art::Env env;
    FakeHttpServer server;
};

} // namespace

TEST_F(HeroCarouselViewTest, OneSlideHasNoDotsNoArrowsAndNoAutoplay) {
    ScopedFakeClock clock;
    QmlHarness h(QSize(1200, 700));
    ASSERT_TRUE(load(h, 1));
    EXPECT_FALSE(h.item(QStringLiteral("heroDots"))->isVisible());
    EXPECT_FALSE(mechanics(h)->property("autoplayActive").toBool());
    focus(h, QStringLiteral("heroBillboard"));
    h.press(Qt::Key_Right);
    h.settle(50);
    // Passed on: the page's directional search finds nothing to the right, focus stays put.
    EXPECT_EQ(h.focusedName(), QStringLiteral("heroBillboard"));
    clock->advance(60'000);
    EXPECT_EQ(current(h), 0);
}

TEST_F(HeroCarouselViewTest, AdvancesEvery18sPausesUnderFocusAndResumes18sAfter) {
    ScopedFakeClock clock;
    QmlHarness h(QSize(1200, 700));
    ASSERT_TRUE(load(h, 3));
    focus(h, QStringLiteral("above"));
    EXPECT_TRUE(h.item(QStringLiteral("heroDots"))->isVisible());
    clock->advance(17'999);
    EXPECT_EQ(current(h), 0);
    clock->advance(1);
    h.settle(700);
    EXPECT_EQ(current(h), 1);

    focus(h, QStringLiteral("heroBillboard"));
    clock->advance(60'000);
    EXPECT_EQ(current(h), 1);
    // Focus on the overlay's buttons also pauses it.
    h.press(Qt::Key_Down);
    h.settle(50);
    EXPECT_EQ(h.focusedName(), QStringLiteral("heroWatchNow"));
    clock->advance(30'000);
    EXPECT_EQ(current(h), 1);
    h.press(Qt::Key_Up);
    h.settle(50);
    EXPECT_EQ(h.focusedName(), QStringLiteral("heroBillboard"));

    focus(h, QStringLiteral("above"));
    clock->advance(17'999);
    EXPECT_EQ(current(h), 1);
    clock->advance(1);
    h.settle(700);
    EXPECT_EQ(current(h), 2);
}

TEST_F(HeroCarouselViewTest, HeldRightPagesAtMostEvery350msAndSelectWatchesOnce) {
    ScopedFakeClock clock;
    QmlHarness h(QSize(1200, 700));
    ASSERT_TRUE(load(h, 3));
    focus(h, QStringLiteral("heroBillboard"));
    h.keyDown(Qt::Key_Right);
    EXPECT_EQ(current(h), 1);
    for (int t = 0; t < 3; ++t) {
        clock->advance(100);
        h.keyDown(Qt::Key_Right, Qt::NoModifier, true);
    }
    EXPECT_EQ(current(h), 1);
    clock->advance(50); // 350 ms after the first page
    h.keyDown(Qt::Key_Right, Qt::NoModifier, true);
    EXPECT_EQ(current(h), 2);
    h.keyUp(Qt::Key_Right);
    // Single presses page every time, and wrap round.
    h.press(Qt::Key_Right);
    EXPECT_EQ(current(h), 0);
    h.press(Qt::Key_Left);
    EXPECT_EQ(current(h), 2);
    h.settle(400);

    h.keyDown(Qt::Key_Return);
    h.keyDown(Qt::Key_Return, Qt::NoModifier, true);
    h.keyUp(Qt::Key_Return);
    EXPECT_EQ(h.root()->property("watched").toInt(), 2);
    h.press(Qt::Key_Up);
    EXPECT_EQ(h.focusedName(), QStringLiteral("above"));
}

TEST_F(HeroCarouselViewTest, ScreenshotsOfTallAndShortWindows) {
    for (const QSize size : {QSize(1200, 700), QSize(1200, 480)}) {
        QmlHarness h(size);
        ASSERT_TRUE(load(h, 3));
        focus(h, QStringLiteral("heroBillboard"));
        h.settle(1500); // pictures arrive and the overlay fades in
        const bool isShort = size.height() < 500;
        auto* description = h.item(QStringLiteral("heroOverlayDescription"));
        ASSERT_NE(description, nullptr);
        EXPECT_EQ(description->isVisible(), !isShort);
        EXPECT_EQ(h.item(QStringLiteral("heroWatchNow"))->property("compact").toBool(), isShort);
        h.shot(QStringLiteral("hero_%1x%2").arg(size.width()).arg(size.height()));
    }
}
