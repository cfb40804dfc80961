#include "FocusKit.h"

#include "FocusTree.h"
#include "FocusableBase.h"
#include "ScrollReveal.h"

#include <QQuickItem>
#include <QQuickWindow>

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
    if (direction < 0 || direction > 3) return false;
    return focus::moveFocusDirectionally(focus::inputWindow(), FocusDirection(direction));
}

void FocusKit::reveal(QQuickItem* item) const {
    if (!item || !(item->width() > 0) || !(item->height() > 0)) return;
    const double m = FocusableBase::kRevealMarginPx;
    reveal::ensureVisible(item, QRectF(0, 0, item->width(), item->height()).adjusted(-m, -m, m, m),
                          reveal::Policy::Minimal, FocusableBase::kRevealMs);
}

bool FocusKit::atChipContentTopOf(QQuickItem* content) {
    QQuickWindow* window = content ? content->window() : focus::inputWindow();
    QQuickItem* focused = window ? window->activeFocusItem() : nullptr;
    const auto rect = focus::focusRect(focused);
    if (!focused || !rect) return true;
    const double y = rect->top();
    if (QQuickItem* list = focus::verticalScrollerAround(focused)) {
        const double scrolled = list->property("contentY").toReal() -
                                (list->property("originY").toReal() - list->property("topMargin").toReal());
        if (scrolled > kScrolledPx) return false;
        if (const auto listRect = focus::focusRect(list)) return y - listRect->top() < kListTopBandPx;
    }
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
    return focus::moveFocus(chip);
}

bool FocusKit::handleChipContentUp(QQuickItem* content, QObject* event, QQuickItem* chip) const {
    if (!event) return false;
    return handleChipContentUp(content, event->property("key").toInt(), chip);
}

bool FocusKit::atChipContentTop(QQuickItem* content) const { return atChipContentTopOf(content); }

} // namespace tarvo::ui
