/*
 * Tests the picture checks against a small painted image whose shapes have known positions, so
 * each expected rectangle or share can be worked out by hand. picture() draws a filled box and a
 * hollow ring on a plain background; the tables then pair areas, colours or item geometry with the
 * answer wanted. Areas are given in window coordinates, and several cases repeat at two device
 * pixels per window pixel to show that the answers do not depend on the scale.
 */
#include "support/ImageChecks.h"

#include <gtest/gtest.h>

#include <QPainter>
#include <QQuickItem>

using namespace tarvo::test;

namespace {

const QColor kBackground(0x0b, 0x12, 0x20);
const QColor kRed(0xE5, 0x39, 0x35);
// Covers x 20 to 59 and y 20 to 49; the areas in the cases below are chosen around these edges.
const QRect kRedBox(20, 20, 40, 30);
const QRect kRingBox(100, 20, 60, 40);

// A dark 200x100 picture (at `dpr` device pixels per window pixel) with a filled red box and a
// white 3 px ring; everything else is background.
QImage picture(qreal dpr = 1.0) {
    QImage image(QSize(200, 100) * dpr, QImage::Format_ARGB32);
    // Set before the painter starts, so it scales the drawing: at 2 the image has 400x200 pixels,
    // but the boxes keep their window coordinates.
    image.setDevicePixelRatio(dpr);
    image.fill(kBackground);
    QPainter p(&image);
    p.fillRect(kRedBox, kRed);
    p.fillRect(kRingBox, Qt::white);
    // Painting the inside back to background leaves a white border 3 pixels wide.
    p.fillRect(kRingBox.adjusted(3, 3, -3, -3), kBackground);
    return image;
}

TEST(ImageChecks, AreaShowsAColourOnlyWhereItIsDrawn) {
    const struct {
        const char* name;
        qreal dpr;
        QRectF area;
        QColor colour;
        double minShare;
        bool holds;
    } cases[] = {
        {"the box in its colour", 1, kRedBox, kRed, 0.99, true},
        {"the box at twice the pixels", 2, kRedBox, kRed, 0.99, true},
        {"the box in another colour", 1, kRedBox, QColor(0x00, 0x66, 0xcc), 0.01, false},
        {"half box, half background", 1, QRectF(40, 20, 40, 30), kRed, 0.6, false},
        {"half box, half background, half wanted", 1, QRectF(40, 20, 40, 30), kRed, 0.5, true},
        {"the empty middle of the ring", 1, QRectF(110, 30, 40, 20), kBackground, 1.0, true},
        {"off the picture", 1, QRectF(300, 300, 10, 10), kBackground, 0.01, false},
    };
    // The half-box area spans x 40 to 79 and the box ends at 59, so 20 of 40 columns are red. That
    // share of 0.5 fails a minimum of 0.6 and meets one of exactly 0.5. The area off the picture
    // must fail even for the background colour.
    for (const auto& c : cases) {
        EXPECT_EQ(bool(areaShows(picture(c.dpr), c.area, c.colour, c.minShare)), c.holds) << c.name;
    }
}

TEST(ImageChecks, NotUniformNeedsSomethingDrawnInTheArea) {
    const struct {
        const char* name;
        QImage image;
        QRectF area;
        bool holds;
    } cases[] = {
        {"the whole picture", picture(), {}, true},
        {"around the box's edge", picture(), QRectF(10, 10, 20, 20), true},
        {"background only", picture(), QRectF(0, 60, 200, 40), false},
        {"inside the box only", picture(), QRectF(25, 25, 20, 20), false},
        {"a blank picture",
         [] {
             QImage i(50, 50, QImage::Format_ARGB32);
             i.fill(Qt::black);
             return i;
         }(),
         {},
         false},
        {"no picture", QImage(), {}, false},
    };
    // An empty area stands for the whole picture. One flat colour does not count as drawn,
    // whichever colour it is, so the inside of the red box fails just like the background.
    for (const auto& c : cases) EXPECT_EQ(bool(notUniform(c.image, c.area)), c.holds) << c.name;
}

TEST(ImageChecks, BoundsAreThoseOfTheDrawnPixelsInWindowCoordinates) {
    for (const qreal dpr : {1.0, 2.0}) {
        const QImage image = picture(dpr);
        EXPECT_EQ(inkBounds(image, QRectF(0, 0, 90, 100), kBackground), kRedBox) << dpr;
        EXPECT_EQ(inkBounds(image, QRectF(0, 0, 200, 100), kBackground), kRedBox | kRingBox) << dpr;
        // The area cuts the box at x 40 and runs past the right edge of the picture. What is left
        // of the box and the whole ring span x 40 to 159 and y 20 to 59, which gives 120x40.
        EXPECT_EQ(inkBounds(image, QRectF(40, 0, 200, 100), kBackground), QRect(40, 20, 120, 40)) << dpr;
        EXPECT_TRUE(inkBounds(image, QRectF(0, 60, 200, 40), kBackground).isEmpty()) << dpr;
        EXPECT_EQ(colourBounds(image, QRectF(0, 0, 200, 100), kRed), kRedBox) << dpr;
        EXPECT_EQ(colourBounds(image, QRectF(0, 0, 200, 100), Qt::white), kRingBox) << dpr;
        // The box's last column is 59, so an area starting at 60 must not pick up any red.
        EXPECT_TRUE(colourBounds(image, QRectF(60, 0, 40, 100), kRed).isEmpty()) << dpr;
    }
}

TEST(ImageChecks, RectWithinRefusesEmptyAndOverhangingRectangles) {
    const QRectF window(0, 0, 1280, 720);
    const struct {
        QRectF inner;
        bool holds;
    } cases[] = {
        {{0, 0, 1280, 720}, true}, {{10.5, 20.25, 300, 40}, true}, {{1200, 700, 81, 10}, false},
        {{-1, 10, 50, 50}, false}, {{100, 100, 0, 30}, false},
    };
    // Touching the window's edges is allowed, but 1200 + 81 = 1281 is one too wide, and a
    // rectangle without width is refused although its position is inside.
    for (const auto& c : cases)
        EXPECT_EQ(bool(rectWithin(c.inner, window)), c.holds) << c.inner.x() << "," << c.inner.y();
}

TEST(ImageChecks, EdgesShowARingOnlyWhereOneIsDrawn) {
    const QImage image = picture();
    EXPECT_TRUE(edgesShow(image, kRingBox, Qt::white));
    EXPECT_FALSE(edgesShow(image, kRingBox, kRed)) << "the ring in another colour";
    EXPECT_FALSE(edgesShow(image, kRedBox, Qt::white)) << "a filled box has no ring";
    // Moving in by 6 passes the 3 pixel ring, so these edges lie on background.
    EXPECT_FALSE(edgesShow(image, kRingBox.adjusted(6, 6, -6, -6), Qt::white)) << "inside the ring";
    // The visible part does have the wanted colour; the case fails because 180 + 60 reaches past
    // the width of 200.
    EXPECT_FALSE(edgesShow(image, QRectF(180, 20, 60, 40), kBackground)) << "partly off the picture";
    // The top edge lies on the ring, but the ring ends at y 59 and this rectangle at y 99. The
    // message has to name the bottom side, so a failing test tells where to look.
    const auto broken = edgesShow(image, QRectF(100, 20, 60, 80), Qt::white);
    EXPECT_FALSE(broken) << "a rectangle taller than the ring";
    EXPECT_NE(std::string(broken.message()).find("bottom"), std::string::npos) << broken.message();
}

TEST(ImageChecks, DrawnInsideNeedsAVisibleItemInsideThePictureThatDrewSomething) {
    const QImage image = picture();
    QQuickItem root;
    // Declared after its parent, so it is destroyed first and detaches itself; the parent never
    // deletes an object on the stack.
    QQuickItem item(&root);
    item.setObjectName(QStringLiteral("probe"));
    const struct {
        const char* name;
        QRectF rect;
        bool visible;
        bool holds;
    } cases[] = {
        {"over the box", QRectF(15, 15, 50, 40), true, true},
        {"over the ring", kRingBox, true, true},
        {"over background only", QRectF(10, 60, 100, 30), true, false},
        {"hidden", QRectF(15, 15, 50, 40), false, false},
        {"cut off at the right edge", QRectF(150, 10, 60, 60), true, false},
        {"no size", QRectF(20, 20, 0, 0), true, false},
    };
    for (const auto& c : cases) {
        // One item is moved through all cases and is never rendered: the check takes its geometry
        // and visibility from the item and the pixels from the picture. The hidden case uses the
        // same rectangle as the first, so only visibility differs.
        item.setPosition(c.rect.topLeft());
        item.setSize(c.rect.size());
        item.setVisible(c.visible);
        EXPECT_EQ(bool(drawnInside(image, &item, kBackground)), c.holds) << c.name;
    }
    EXPECT_FALSE(drawnInside(image, nullptr, kBackground));
}

} // namespace
