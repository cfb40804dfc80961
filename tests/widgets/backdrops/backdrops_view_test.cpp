/*
 * Puts three QML components into a harness window and reads back what they show: the boxes of
 * RailPanel, the visibility and pixels of ThemeBackdrop, and the artwork keys and opacities of
 * LiveBannerBackdrop. The pages are inline strings, changed afterwards through properties or the
 * active palette. A settle between a change and its check lets bindings, layout and fades run. The
 * palette is global, so the test that switches it restores the old one at its end.
 */
#include "core/theme/TarvoPalette.h"

#include "support/QmlHarness.h"

#include <gtest/gtest.h>

#include <QQuickItem>

using tarvo::test::QmlHarness;
using tarvo::theme::TarvoColors;

TEST(RailPanel, SideRailFromTheBreakpointAndAStripBelowIt) {
    struct Case {
        int width;
        bool wide;
        QRectF rail;
        QRectF content;
    };
    // A width of 600 already counts as wide. Beside the 210 rail a gap of 16 leaves 600 - 210 - 16
    // = 374 for the content; under the 104 strip a gap of 12 leaves 400 - 104 - 12 = 284 of
    // height.
    const Case cases[] = {
        {600, true, {0, 0, 210, 400}, {226, 0, 374, 400}},
        {599, false, {0, 0, 599, 104}, {0, 116, 599, 284}},
        {1000, true, {0, 0, 210, 400}, {226, 0, 774, 400}},
    };
    for (const auto& c : cases) {
        QmlHarness h({c.width, 400});
        ASSERT_TRUE(h.loadData(R"(import QtQuick
import TarvoTV
RailPanel {
    railWidth: 210; stripHeight: 104; breakpoint: 600
    rail: Component { Rectangle { objectName: "rail"; color: "teal"; property int axis: parent ? parent.railAxis : -1 } }
    Rectangle { anchors.fill: parent; color: "navy" }
})")) << h.errors().toStdString();
        h.settle(30);
        EXPECT_EQ(h.root()->property("wide").toBool(), c.wide) << c.width;
        EXPECT_EQ(QmlHarness::sceneRect(h.item(QStringLiteral("railBox"))), c.rail) << c.width;
        EXPECT_EQ(QmlHarness::sceneRect(h.item(QStringLiteral("railContent"))), c.content) << c.width;
        EXPECT_EQ(h.root()->property("railAxis").toInt(), c.wide ? int(Qt::Vertical) : int(Qt::Horizontal));
    }
}

TEST(ThemeBackdrop, NothingWithoutAPictureAndNeverTakesAClick) {
    const QString before = TarvoColors::active().id;
    QmlHarness h({300, 200});
    ASSERT_TRUE(h.loadData(R"(import QtQuick
import TarvoTV
Rectangle {
    color: "#123456"
    property int clicks: 0
    MouseArea { anchors.fill: parent; onClicked: parent.clicks++ }
    ThemeBackdrop { anchors.fill: parent }
})")) << h.errors().toStdString();
    auto* backdrop = h.item(QStringLiteral("themeBackdrop"));
    ASSERT_TRUE(backdrop);

    TarvoColors::setActive(TarvoColors::byId(u"navy"));
    h.settle(50);
    EXPECT_FALSE(backdrop->isVisible());
    // The centre pixel still has the page's own colour, so nothing was painted over it.
    EXPECT_EQ(h.grab().pixelColor(150, 100), QColor(0x12, 0x34, 0x56));

    // A picture palette whose picture is not shipped draws one of its own colours, veiled.
    TarvoColors::setActive(TarvoColors::byId(u"spacebg"));
    h.settle(50);
    EXPECT_TRUE(backdrop->isVisible());
    EXPECT_TRUE(h.item(QStringLiteral("backdropVeil"))->isVisible());
    EXPECT_NE(h.grab().pixelColor(150, 100), QColor(0x12, 0x34, 0x56));
    h.shot(QStringLiteral("theme_backdrop"));
    // The MouseArea is declared before the backdrop and so lies beneath it; a count of one shows
    // that the click went through the visible backdrop.
    h.click(backdrop);
    h.settle(30);
    EXPECT_EQ(h.root()->property("clicks").toInt(), 1);

    TarvoColors::setActive(TarvoColors::byId(before));
}

TEST(LiveBannerBackdrop, CategoryArtworkCrossFadesAndTheLogoPanelSitsRightOfCentre) {
    QmlHarness h({1200, 480});
    ASSERT_TRUE(h.loadData(R"(import QtQuick
import TarvoTV
LiveBannerBackdrop { category: "general"; channelName: "BBC One" })"))
        << h.errors().toStdString();
    // Slot A has to be fully opaque before the category changes, or the mid-fade checks would
    // start from an unknown state.
    h.settle(400);
    auto* a = h.item(QStringLiteral("artSlotA"));
    auto* b = h.item(QStringLiteral("artSlotB"));
    EXPECT_EQ(h.root()->property("artworkKey").toString(), QStringLiteral("assets/live/live_general.webp"));
    EXPECT_EQ(a->property("key").toString(), QStringLiteral("assets/live/live_general.webp"));
    EXPECT_DOUBLE_EQ(a->opacity(), 1.0);

    // The new key goes into slot B while slot A keeps the old one, so both pictures are there to
    // blend.
    h.root()->setProperty("category", QStringLiteral("sport"));
    h.settle(100);
    // Mid-fade: the sport artwork comes in over the general one.
    EXPECT_EQ(b->property("key").toString(), QStringLiteral("assets/live/live_sport.webp"));
    // These bounds hold at any point inside the fade, so the test does not hang on exact frame
    // timing.
    EXPECT_GT(a->opacity(), 0.0);
    EXPECT_LT(b->opacity(), 1.0);
    h.settle(400);
    EXPECT_DOUBLE_EQ(a->opacity(), 0.0);
    EXPECT_DOUBLE_EQ(b->opacity(), 1.0);

    const QRectF logo = QmlHarness::sceneRect(h.item(QStringLiteral("bannerLogo")));
    // The panel keeps 48 from the right edge, x = 1200 - 48 - 196 = 956, and has 24 percent of the
    // free height above it, y = 370 * 0.24 = 88.8.
    EXPECT_EQ(logo, QRectF(1200 - 48 - 196, (480 - 110) * 0.24, 196, 110));
    h.shot(QStringLiteral("live_banner_backdrop"));
}
