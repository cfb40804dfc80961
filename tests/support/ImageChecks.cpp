/*
 * Measures colours in a grabbed picture and turns the outcome into numbers, boxes and gtest
 * results. Areas come in as window coordinates; pixelArea converts them to whole picture pixels
 * and clips them, the loops run over those pixels, and boundsOf divides by the device pixel ratio
 * to get back to window coordinates. colourDistance is the one measure of likeness behind the
 * checks, so a change to it shifts the meaning of their tolerances. No state is kept between
 * calls.
 */
#include "support/ImageChecks.h"

#include <QQuickItem>
#include <QtMath>

#include <climits>
#include <sstream>
#include <string>

namespace tarvo::test {

namespace {

// The area in picture pixels, clipped to the picture.
QRect pixelArea(const QImage& image, const QRectF& area) {
    // Rounds outwards, so a pixel the area only partly covers counts. With a ratio of 2, an area
    // from x 1.25 and 10 wide scales to 2.5..22.5 and becomes pixels 2 to 22. An area off the
    // picture gives an empty rectangle, which callers test before they read pixels.
    const qreal dpr = image.devicePixelRatio();
    const QRectF scaled(area.topLeft() * dpr, area.size() * dpr);
    return scaled.toAlignedRect() & image.rect();
}

QPointF windowSize(const QImage& image) {
    const qreal dpr = image.devicePixelRatio();
    return {image.width() / dpr, image.height() / dpr};
}

std::string describe(QColor c) { return c.name(QColor::HexArgb).toStdString(); }

std::string describe(const QRectF& r) {
    std::ostringstream out;
    out << "(" << r.x() << "," << r.y() << " " << r.width() << "x" << r.height() << ")";
    return out.str();
}

// Gives an invalid colour for a point outside the picture, which callers tell apart with
// isValid().
QColor pixelAt(const QImage& image, QPointF windowPos) {
    // The pixel the point lies in, not the nearest pixel corner.
    const QPointF scaled = windowPos * image.devicePixelRatio();
    // Floor also keeps points just left of or above the picture outside it: -0.5 becomes -1, where
    // truncation would give 0 and read an edge pixel.
    const QPoint p(qFloor(scaled.x()), qFloor(scaled.y()));
    return image.rect().contains(p) ? image.pixelColor(p) : QColor();
}

} // namespace

// Alpha is not compared. For example, #0b1220 against black is 11 + 18 + 32 = 61.
int colourDistance(QColor a, QColor b) {
    return qAbs(a.red() - b.red()) + qAbs(a.green() - b.green()) + qAbs(a.blue() - b.blue());
}

double shareNear(const QImage& image, const QRectF& area, QColor colour, int tolerance) {
    const QRect r = pixelArea(image, area);
    // Keeps the division below away from zero pixels.
    if (r.isEmpty()) return 0.0;
    qint64 near = 0;
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            if (colourDistance(image.pixelColor(x, y), colour) <= tolerance) ++near;
    return double(near) / (qint64(r.width()) * r.height());
}

::testing::AssertionResult areaShows(const QImage& image, const QRectF& area, QColor colour, double minShare,
                                     int tolerance) {
    const double share = shareNear(image, area, colour, tolerance);
    // The share is compared inclusively, and a share of exactly minShare passes. The work after
    // this line serves the failure message alone.
    if (share >= minShare) return ::testing::AssertionSuccess();
    const QRect r = pixelArea(image, area);
    return ::testing::AssertionFailure() << "only " << share * 100 << "% of " << describe(area) << " is near "
                                         << describe(colour)
                                         << (r.isEmpty() ? " (the area is off the picture)"
                                                         : "; its centre is " + describe(image.pixelColor(r.center())));
}

::testing::AssertionResult notUniform(const QImage& image, const QRectF& area) {
    if (image.isNull()) return ::testing::AssertionFailure() << "the picture is empty";
    const QRect r = area.isEmpty() ? image.rect() : pixelArea(image, area);
    if (r.isEmpty()) return ::testing::AssertionFailure() << describe(area) << " is off the picture";
    // Pixels are compared with this one, not with each other, so a single pass is enough and can
    // stop at the first clear difference. Two pixels that each differ from it by 50 in opposite
    // directions still count as uniform.
    const QColor first = image.pixelColor(r.topLeft());
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            if (colourDistance(image.pixelColor(x, y), first) > 60) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << describe(area.isEmpty() ? QRectF(image.rect()) : area) << " is all near "
                                         << describe(first);
}

namespace {

// The bounding box of the area's pixels that `keep` accepts, in window coordinates.
template <typename Keep>
QRect boundsOf(const QImage& image, const QRectF& area, Keep keep) {
    const QRect r = pixelArea(image, area);
    // Starting values that the first accepted pixel replaces. Pixel coordinates are never
    // negative, so right stays -1 exactly when no pixel was accepted.
    int left = INT_MAX, top = INT_MAX, right = -1, bottom = -1;
    for (int y = r.top(); y <= r.bottom(); ++y) {
        for (int x = r.left(); x <= r.right(); ++x) {
            if (!keep(image.pixelColor(x, y))) continue;
            left = qMin(left, x);
            right = qMax(right, x);
            top = qMin(top, y);
            bottom = qMax(bottom, y);
        }
    }
    if (right < 0) return {};
    const qreal dpr = image.devicePixelRatio();
    // right and bottom are the last accepted pixels, so one is added to reach their far edge
    // before scaling. With a ratio of 2, pixels 3 to 6 span 1.5..3.5 in the window, which rounds
    // outwards to x 1 and width 3.
    return QRectF(QPointF(left, top) / dpr, QPointF(right + 1, bottom + 1) / dpr).toAlignedRect();
}

} // namespace

QRect inkBounds(const QImage& image, const QRectF& area, QColor background, int threshold) {
    return boundsOf(image, area, [&](QColor c) { return colourDistance(c, background) > threshold; });
}

QRect colourBounds(const QImage& image, const QRectF& area, QColor colour, int tolerance) {
    return boundsOf(image, area, [&](QColor c) { return colourDistance(c, colour) <= tolerance; });
}

::testing::AssertionResult rectWithin(const QRectF& inner, const QRectF& outer) {
    // Checked first so that an item without a size fails with its own message instead of a
    // misleading one about the edges.
    if (inner.isEmpty()) return ::testing::AssertionFailure() << describe(inner) << " is empty";
    // Scene rectangles carry layout fractions; a hundredth of a pixel is not a cut-off edge.
    if (outer.adjusted(-0.01, -0.01, 0.01, 0.01).contains(inner)) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << describe(inner) << " reaches outside " << describe(outer);
}

::testing::AssertionResult edgesShow(const QImage& image, const QRectF& rect, QColor colour, double inset,
                                     int tolerance) {
    if (rect.isEmpty()) return ::testing::AssertionFailure() << "no rectangle to look at";
    const QPointF c = rect.center();
    const struct {
        const char* edge;
        QPointF at;
    } points[] = {{"top", {c.x(), rect.top() + inset}},
                  {"bottom", {c.x(), rect.bottom() - inset}},
                  {"left", {rect.left() + inset, c.y()}},
                  {"right", {rect.right() - inset, c.y()}}};
    // Collects one message over the four edges, so a failing test shows at once which sides lack
    // the ring. It is returned only if an edge failed.
    auto failure = ::testing::AssertionFailure();
    bool failed = false;
    for (const auto& p : points) {
        const QColor seen = pixelAt(image, p.at);
        // A point off the picture counts as a failed edge. For a rectangle at (10,10) of 100x40
        // and an inset of 1.5, the top point is (60,11.5) and the left one (11.5,30).
        if (seen.isValid() && colourDistance(seen, colour) <= tolerance) continue;
        failure << (failed ? "; " : "") << p.edge << " edge of " << describe(rect) << " is "
                << (seen.isValid() ? describe(seen) : std::string("off the picture")) << ", not " << describe(colour);
        failed = true;
    }
    return failed ? failure : ::testing::AssertionSuccess();
}

::testing::AssertionResult drawnInside(const QImage& image, const QQuickItem* item, QColor background, int minInk) {
    if (!item) return ::testing::AssertionFailure() << "no item";
    const QString name = item->objectName().isEmpty() ? QString::fromLatin1(item->metaObject()->className())
                                                      : item->objectName();
    if (!item->isVisible()) return ::testing::AssertionFailure() << name.toStdString() << " is hidden";
    // Maps the whole rectangle, so scaling or rotation by the item or its parents is included in
    // the bounds compared with the window.
    const QRectF rect = item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
    const QPointF size = windowSize(image);
    if (auto inside = rectWithin(rect, QRectF(0, 0, size.x(), size.y())); !inside)
        return ::testing::AssertionFailure() << name.toStdString() << ": " << inside.message();
    // Counts pixels of the picture, not of the item: whatever is painted over this rectangle adds
    // to the ink, and a higher device pixel ratio yields more pixels for the same drawing.
    const QRect r = pixelArea(image, rect);
    int ink = 0;
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            if (colourDistance(image.pixelColor(x, y), background) > 120) ++ink;
    if (ink >= minInk) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << name.toStdString() << " drew " << ink << " pixels apart from "
                                         << describe(background) << " in " << describe(rect) << ", wanted " << minInk;
}

} // namespace tarvo::test
