#pragma once

// Checks of what a grabbed window shows: a colour over an area, a ring along a control's edges,
// drawn content inside the window. Areas are in window coordinates (scaled by the picture's
// device pixel ratio) and clipped to the picture. Each returns an AssertionResult whose message
// says what the picture held instead.

#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <QRect>
#include <QRectF>

class QQuickItem;

namespace tarvo::test {

// Sum of the absolute differences of the red, green and blue channels (0..765).
[[nodiscard]] int colourDistance(QColor a, QColor b);

// The share (0..1) of the area's pixels within `tolerance` of `colour`; 0 for an area off the picture.
[[nodiscard]] double shareNear(const QImage& image, const QRectF& area, QColor colour, int tolerance = 30);

// At least `minShare` of the area is near `colour`.
[[nodiscard]] ::testing::AssertionResult areaShows(const QImage& image, const QRectF& area, QColor colour,
                                                   double minShare = 0.5, int tolerance = 30);

// The area (the whole picture when empty) holds pixels that differ clearly from each other:
// something was drawn there.
[[nodiscard]] ::testing::AssertionResult notUniform(const QImage& image, const QRectF& area = {});

// The bounding box, in window coordinates, of the area's pixels that differ from `background` by
// more than `threshold`; empty when there are none.
[[nodiscard]] QRect inkBounds(const QImage& image, const QRectF& area, QColor background, int threshold = 120);

// The bounding box, in window coordinates, of the area's pixels within `tolerance` of `colour`;
// empty when there are none.
[[nodiscard]] QRect colourBounds(const QImage& image, const QRectF& area, QColor colour, int tolerance = 60);

// `inner` is not empty and lies wholly inside `outer`.
[[nodiscard]] ::testing::AssertionResult rectWithin(const QRectF& inner, const QRectF& outer);

// A ring of `colour` along the rectangle: the middle of each edge, `inset` pixels in, is near it.
[[nodiscard]] ::testing::AssertionResult edgesShow(const QImage& image, const QRectF& rect, QColor colour,
                                                   double inset = 1.5, int tolerance = 60);

// The item is visible, its rectangle lies inside the picture (nothing cut off at the window's
// edges) and at least `minInk` of its pixels differ clearly from `background` (it drew something).
[[nodiscard]] ::testing::AssertionResult drawnInside(const QImage& image, const QQuickItem* item, QColor background,
                                                     int minInk = 20);

} // namespace tarvo::test
