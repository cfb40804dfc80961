/*
 * Gives screens one place to ask for focus moves, list paging and the step from content up to a
 * chip. Simple moves forward to the shared focus functions. Paging and the chip rule first work
 * out where the focused item sits, then hand the actual move to those same functions. Nothing is
 * remembered between calls: focus, positions and scroll offsets are read from the live items each
 * time, and views are reached by property and method name through the meta-object system.
 */
#include "FocusKit.h"

#include "FocusTree.h"
#include "FocusableBase.h"
#include "ScrollReveal.h"

#include <QQuickItem>
#include <QQuickWindow>

#include <algorithm>

namespace tarvo::ui {

namespace {
// A focused control this close under the top of its list counts as the list's first row.
constexpr double kListTopBandPx = 30;
// A list scrolled further than this is not at its top, whatever is focused.
constexpr double kScrolledPx = 4;
// Without a list: the band under the top of the content area that counts as its top.
constexpr double kContentTopBandPx = 90;
} // namespace

bool FocusKit::moveFocus(QQuickItem* item) const { return focus::moveFocus(item); }

bool FocusKit::moveFocusFirst(const QList<QQuickItem*>& items) const { return focus::moveFocusFirst(items); }

QVariant FocusKit::focusRect(QQuickItem* item) const {
    const auto r = focus::focusRect(item);
    return r ? QVariant(*r) : QVariant();
}

bool FocusKit::moveFocusDirectionally(int direction) const {
    // The range is checked before the cast because the caller passes a plain int; 0 to 3 follow
    // the enum order Up, Right, Down, Left.
    if (direction < 0 || direction > 3) return false;
    return focus::moveFocusDirectionally(focus::inputWindow(), FocusDirection(direction));
}

bool FocusKit::pageList(QQuickItem* view, int qtKey) const {
    if (qtKey != Qt::Key_PageDown && qtKey != Qt::Key_PageUp) return false;
    QQuickWindow* window = view ? view->window() : nullptr;
    QQuickItem* focused = window ? window->activeFocusItem() : nullptr;
    auto* content = view ? view->property("contentItem").value<QQuickItem*>() : nullptr;
    // An item is not its own ancestor, so focus on the content item itself ends here. The check
    // also guarantees that the climb below meets `content` before it runs out of parents.
    if (!focused || !content || !content->isAncestorOf(focused)) return false;
    QQuickItem* row = focused;
    while (row->parentItem() != content) row = row->parentItem();
    const bool across = view->property("orientation").toInt() == Qt::Horizontal;
    // The row is a child of `content`, so its position is already in the content coordinates that
    // indexAt expects.
    const QPointF middle = row->position() + QPointF(row->width() / 2, row->height() / 2);
    int index = -1;
    QMetaObject::invokeMethod(view, "indexAt", Q_RETURN_ARG(int, index), Q_ARG(qreal, middle.x()),
                              Q_ARG(qreal, middle.y()));
    const int count = view->property("count").toInt();
    if (index < 0 || count <= 0) return false;
    const qreal rowExtent = (across ? row->width() : row->height()) + view->property("spacing").toReal();
    const qreal viewExtent = across ? view->width() : view->height();
    // A 600 px view with 90 px rows and 10 px spacing steps 600 / 100 = 6 rows; Page Up from index
    // 3 gives -3, clamped to 0. A row longer than the view would give 0, hence the minimum of 1.
    const int step = rowExtent > 0 ? std::max(1, int(viewExtent / rowExtent)) : 1;
    const int target = std::clamp(index + (qtKey == Qt::Key_PageDown ? step : -step), 0, count - 1);
    if (target == index) return true;
    // A reveal still running from the last move would scroll on past the jump.
    const char* position = across ? "contentX" : "contentY";
    reveal::animateTo(view, across ? Qt::Horizontal : Qt::Vertical, view->property(position).toReal(), 0);
    constexpr int kContain = 4; // ListView.Contain
    // This must precede itemAtIndex: a ListView builds rows only around its visible part, so a
    // distant target has no item until the view has moved there.
    QMetaObject::invokeMethod(view, "positionViewAtIndex", Q_ARG(int, target), Q_ARG(int, kContain));
    QQuickItem* next = nullptr;
    QMetaObject::invokeMethod(view, "itemAtIndex", Q_RETURN_ARG(QQuickItem*, next), Q_ARG(int, target));
    if (next) focus::moveFocus(next);
    return true;
}

void FocusKit::reveal(QQuickItem* item) const {
    // The negated comparisons turn away NaN sizes as well as zero and negative ones.
    if (!item || !(item->width() > 0) || !(item->height() > 0)) return;
    const double m = FocusableBase::kRevealMarginPx;
    reveal::ensureVisible(item, QRectF(0, 0, item->width(), item->height()).adjusted(-m, -m, m, m),
                          reveal::Policy::Minimal, FocusableBase::kRevealMs);
}

// With nothing focused, or a focused item without a box, the answer is true, so Up goes to the
// chip.
bool FocusKit::atChipContentTopOf(QQuickItem* content) {
    QQuickWindow* window = content ? content->window() : focus::inputWindow();
    QQuickItem* focused = window ? window->activeFocusItem() : nullptr;
    const auto rect = focus::focusRect(focused);
    if (!focused || !rect) return true;
    const double y = rect->top();
    if (QQuickItem* list = focus::verticalScrollerAround(focused)) {
        // At rest contentY equals originY minus topMargin. With origin 0 and margin 20, contentY
        // -20 gives 0 scrolled, while -10 gives 10, which is past the limit.
        const double scrolled = list->property("contentY").toReal() -
                                (list->property("originY").toReal() - list->property("topMargin").toReal());
        if (scrolled > kScrolledPx) return false;
        if (const auto listRect = focus::focusRect(list)) return y - listRect->top() < kListTopBandPx;
    }
    // Reached without a vertical scroller, or when that scroller has no box. Content that is null
    // or has no box counts as being at its top.
    if (const auto contentRect = focus::focusRect(content); contentRect && y - contentRect->top() >= kContentTopBandPx)
        return false;
    return true;
}

bool FocusKit::handleChipContentUp(QQuickItem* content, int key, QQuickItem* chip) {
    if (key != Qt::Key_Up) return false;
    if (!atChipContentTopOf(content)) {
        // Inside the content, the nearest control above wins before the chip does.
        if (content && focus::moveFocusDirectionally(content->window(), FocusDirection::Up, content)) return true;
    }
    // Also the fallback when the search inside the content finds nothing above. A null chip makes
    // this false, leaving the key unhandled.
    return focus::moveFocus(chip);
}

bool FocusKit::handleChipContentUp(QQuickItem* content, QObject* event, QQuickItem* chip) const {
    if (!event) return false;
    return handleChipContentUp(content, event->property("key").toInt(), chip);
}

bool FocusKit::atChipContentTop(QQuickItem* content) const { return atChipContentTopOf(content); }

} // namespace tarvo::ui
