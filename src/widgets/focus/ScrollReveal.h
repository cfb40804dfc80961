#pragma once

#include <QRectF>

class QQuickItem;

namespace tarvo::ui::reveal {

enum class Policy {
    // Scroll the least distance that shows the rectangle (a focused control).
    Minimal,
    // First bring the end into view, then the start, the second replacing the first
    // (a group that must show its start when it is taller than the view).
    EndThenStart,
};

// Asks every scroll view around `item`, innermost first, to bring `rectInItem` into view,
// animating each over `durationMs` with an ease-out curve. Nothing happens outside scroll views.
void ensureVisible(QQuickItem* item, const QRectF& rectInItem, Policy policy, int durationMs);

// The scroll extents of a Flickable along one axis (its margins and origin included).
struct Extent {
    double min{0};
    double max{0};
};
[[nodiscard]] Extent verticalExtent(const QQuickItem* flickable);
[[nodiscard]] Extent horizontalExtent(const QQuickItem* flickable);

// Animates a Flickable's contentY/contentX to `target` (clamped), replacing a running reveal.
void animateTo(QQuickItem* flickable, Qt::Orientation axis, double target, int durationMs);

} // namespace tarvo::ui::reveal
