#pragma once

#include <QRectF>
#include <QSizeF>

#include <optional>
#include <span>

namespace tarvo::ui {

// The four arrow-key directions, in the order the rescue chain lists its handlers.
enum class FocusDirection { Up, Right, Down, Left };

namespace geometry {

// Candidates may overlap the focused element by this much along the movement and still count:
// rows laid out with a hairline of overlap would otherwise be unreachable.
inline constexpr double kOverlapTolerancePx = 2.0;
// Off-centre distance is cheap for an element in the same lane and costly for one beside it.
inline constexpr double kAlignedOffsetWeight = 0.5;
inline constexpr double kUnalignedOffsetWeight = 4.0;
// Two tops within this distance are "the same row" when seating focus top-left.
inline constexpr double kSameRowPx = 4.0;

// Score of moving from `from` to `candidate` in `dir`; lower is nearer. Nothing when the
// candidate does not lie in that direction.
[[nodiscard]] std::optional<double> directionalScore(const QRectF& from, const QRectF& candidate, FocusDirection dir);

// Whether any part of `r` lies on a window of `window` logical pixels (an element cut by the
// edge counts; one scrolled wholly off it does not).
[[nodiscard]] bool intersectsWindow(const QRectF& r, const QSizeF& window);

// Index of the nearest candidate in `dir` (candidates in walk order; equal scores keep the
// earlier one), or -1. Empty, degenerate and off-window rectangles are skipped.
[[nodiscard]] int pickDirectional(const QRectF& from, std::span<const QRectF> candidates, const QSizeF& window,
                                  FocusDirection dir);

// Index of the top-left rectangle: a higher top wins unless within kSameRowPx, where the one
// further left wins; ties keep the earlier. -1 for an empty list.
[[nodiscard]] int pickTopLeft(std::span<const QRectF> candidates);

} // namespace geometry
} // namespace tarvo::ui
