/*
 * Scrolls the ancestors of an item until a rectangle inside it can be seen. ensureVisible climbs
 * the parent chain and, at each scroller, asks deltaFor for the change per axis, limits it to that
 * axis's extent and gives the resulting absolute offset to animateTo. The rectangle is then
 * carried outward as it will stand once the inner scroll has ended. A running animation is found
 * again by its object name among the flickable's children, so no list of them is kept here.
 */
#include "ScrollReveal.h"

#include "FocusTree.h"

#include <QEasingCurve>
#include <QPointer>
#include <QPropertyAnimation>
#include <QQuickItem>

#include <algorithm>

namespace tarvo::ui::reveal {

namespace {
// A property the item lacks reads as 0, because an invalid QVariant converts to 0.
double prop(const QQuickItem* f, const char* name) { return f->property(name).toReal(); }

// Offset change that brings [lo, hi] into [0, viewLen] under the given policy.
double deltaFor(double lo, double hi, double viewLen, Policy policy) {
    if (policy == Policy::EndThenStart) {
        // With a view of 100 and a rectangle from -20 to 130, d is first 30 and then -20, so the
        // start wins.
        double d = 0;
        if (hi > viewLen) d = hi - viewLen;
        if (lo < 0) d = lo; // measured from the current offset, so it replaces the first
        return d;
    }
    if (lo < 0) return lo;
    // With a view of 100 and a rectangle from 30 to 150, showing the end would take 50, but the
    // change stops at 30, where the start meets the view's edge.
    if (hi > viewLen) return std::min(hi - viewLen, lo); // never push the start out of view
    return 0;
}

const char* animationName(Qt::Orientation axis) { return axis == Qt::Vertical ? "tarvoRevealY" : "tarvoRevealX"; }
} // namespace

Extent verticalExtent(const QQuickItem* f) {
    const double min = prop(f, "originY") - prop(f, "topMargin");
    const double max = prop(f, "originY") + prop(f, "contentHeight") + prop(f, "bottomMargin") - f->height();
    // Content shorter than the view puts max below min. Raising it keeps the bounds valid for
    // std::clamp and makes ensureVisible skip the axis.
    return {min, std::max(min, max)};
}

Extent horizontalExtent(const QQuickItem* f) {
    const double min = prop(f, "originX") - prop(f, "leftMargin");
    const double max = prop(f, "originX") + prop(f, "contentWidth") + prop(f, "rightMargin") - f->width();
    return {min, std::max(min, max)};
}

void animateTo(QQuickItem* f, Qt::Orientation axis, double target, int durationMs) {
    const Extent e = axis == Qt::Vertical ? verticalExtent(f) : horizontalExtent(f);
    target = std::clamp(target, e.min, e.max);
    const char* property = axis == Qt::Vertical ? "contentY" : "contentX";
    const QString name = QString::fromLatin1(animationName(axis));
    if (auto* running = f->findChild<QPropertyAnimation*>(name, Qt::FindDirectChildrenOnly)) {
        // Stopping disposes of it (DeleteWhenStopped); the new target replaces it.
        running->setObjectName(QString());
        // The stopped animation is deleted later, from the event loop. Without the cleared name,
        // the next lookup could still find it instead of its replacement.
        running->stop();
    }
    // qFuzzyCompare is of no use against 0, a common offset, so both sides are shifted by 1.
    if (qFuzzyCompare(1.0 + prop(f, property), 1.0 + target)) return;
    if (durationMs <= 0) {
        f->setProperty(property, target);
        return;
    }
    // No start value is set, so the movement begins at the offset the flickable has when it
    // starts.
    auto* anim = new QPropertyAnimation(f, property, f);
    anim->setObjectName(name);
    anim->setDuration(durationMs);
    anim->setEasingCurve(QEasingCurve::OutCubic);
    anim->setEndValue(target);
    anim->start(QAbstractAnimation::DeleteWhenStopped);
}

void ensureVisible(QQuickItem* item, const QRectF& rectInItem, Policy policy, int durationMs) {
    if (!item) return;
    QQuickItem* from = item;
    QRectF rect = rectInItem;
    for (QQuickItem* it = item->parentItem(); it; it = it->parentItem()) {
        if (!focus::isScroller(it)) continue;
        // The rectangle in the scroll view's own (viewport) coordinates.
        QRectF v = from->mapRectToItem(it, rect);
        double dy = 0;
        double dx = 0;
        const Extent ve = verticalExtent(it);
        if (ve.max > ve.min) {
            dy = deltaFor(v.top(), v.bottom(), it->height(), policy);
            const double cur = prop(it, "contentY");
            // Turns dy into the distance this view can really move: at 80 with a maximum of 100, a
            // wish of 50 becomes 20. The translation below needs that real distance.
            dy = std::clamp(cur + dy, ve.min, ve.max) - cur;
            if (dy != 0) animateTo(it, Qt::Vertical, cur + dy, durationMs);
        }
        const Extent he = horizontalExtent(it);
        if (he.max > he.min) {
            dx = deltaFor(v.left(), v.right(), it->width(), policy);
            const double cur = prop(it, "contentX");
            dx = std::clamp(cur + dx, he.min, he.max) - cur;
            if (dx != 0) animateTo(it, Qt::Horizontal, cur + dx, durationMs);
        }
        // Outer views see the rectangle where this one's scroll will leave it.
        rect = v.translated(-dx, -dy);
        // The rectangle is now in this scroller's coordinates, so the next mapping has to start
        // from it.
        from = it;
    }
}

} // namespace tarvo::ui::reveal
