/*
 * Decides which items in the live tree may hold focus, where they lie in the window, and which one
 * a move should reach. A directional move lays out pending positioners, collects candidates by
 * walking down from a root, turns them into window boxes and lets the geometry code choose among
 * those. Direct moves first check whether another route covers the item's page. No results are
 * cached, so each call reflects the tree as it is at that moment.
 */
#include "FocusTree.h"

#include "widgets/navigation/RootNavigator.h"

#include <QGuiApplication>
#include <QQuickItem>
#include <QQuickWindow>

#include <exception>

namespace tarvo::ui::focus {

bool isFocusScope(const QQuickItem* item) { return item && (item->flags() & QQuickItem::ItemIsFocusScope); }

bool isTextEditor(const QQuickItem* item) {
    // Matching by class name avoids Qt's private headers and also accepts derived types such as
    // the Controls text fields.
    return item && (item->inherits("QQuickTextInput") || item->inherits("QQuickTextEdit"));
}

bool isEditableText(const QQuickItem* item) { return isTextEditor(item) && !item->property("readOnly").toBool(); }

bool takesKeyboardFocus(const QQuickItem* item) { return item && (item->activeFocusOnTab() || isEditableText(item)); }

bool isInsideTextField(const QQuickItem* item) {
    for (const QQuickItem* it = item; it; it = it->parentItem())
        if (isTextEditor(it)) return true;
    return false;
}

bool ancestorsAllowFocus(const QQuickItem* item) {
    // Starts at the parent, so a route that has switched its descendants off does not rule itself
    // out here.
    for (const QQuickItem* it = item ? item->parentItem() : nullptr; it; it = it->parentItem()) {
        if (const auto* route = qobject_cast<const NavRoute*>(it); route && !route->descendantsFocusable())
            return false;
    }
    return true;
}

bool isCandidate(const QQuickItem* item) {
    // isEnabled and isVisible already include the ancestors' state; only the route rule needs a
    // climb of its own.
    return item && item->window() && !isFocusScope(item) && takesKeyboardFocus(item) && item->isEnabled() &&
           item->isVisible() && ancestorsAllowFocus(item);
}

namespace {
void walk(QQuickItem* node, std::vector<QQuickItem*>& out) {
    for (QQuickItem* child : node->childItems()) {
        // Hidden or disabled subtrees hold nothing focusable; skipping them keeps the walk cheap.
        if (!child->isVisible() || !child->isEnabled()) continue;
        // A closed route is dropped together with everything below it.
        if (const auto* route = qobject_cast<const NavRoute*>(child); route && !route->descendantsFocusable()) continue;
        // A focus scope is not listed itself but is still walked into, and a listed control may
        // contain further candidates.
        if (!isFocusScope(child) && takesKeyboardFocus(child)) out.push_back(child);
        walk(child, out);
    }
}
} // namespace

std::vector<QQuickItem*> candidatesUnder(QQuickItem* root) {
    std::vector<QQuickItem*> out;
    if (!root || !root->window()) return out;
    // Conditions above the root are tested once here, so the walk only has to look downwards.
    if (!root->isVisible() || !root->isEnabled() || !ancestorsAllowFocus(root)) return out;
    walk(root, out);
    return out;
}

std::optional<QRectF> focusRect(const QQuickItem* item) {
    if (!item || !item->window()) return std::nullopt;
    if (!(item->width() > 0) || !(item->height() > 0)) return std::nullopt;
    return QRectF(item->mapToScene(QPointF(0, 0)), QSizeF(item->width(), item->height()));
}

bool seatUnderCoveringRoute(QQuickItem* item) {
    // Navigators can be nested, so each one outward is asked in turn. The first whose current
    // route is neither the item nor around it is the one covering it.
    for (RootNavigator* nav = RootNavigator::of(item); nav; nav = RootNavigator::of(nav)) {
        NavRoute* top = nav->currentRoute();
        if (!top || top == item || top->isAncestorOf(item)) continue;
        // Marks the item and each scope around it, stopping short of the navigator's direct child.
        // For an item in scope B on page P, the item and B are marked but P is not, since focusing
        // P would take the navigator's focus from the top route.
        for (QQuickItem* it = item; it && it->parentItem() && it->parentItem() != nav; it = it->parentItem())
            if (it == item || isFocusScope(it)) it->setFocus(true);
        return true;
    }
    return false;
}

bool moveFocus(QQuickItem* item) {
    if (!item || !item->window() || !item->parentItem()) return false;
    // Must come before forceActiveFocus, which also focuses the enclosing scopes and would pull
    // the keys away from the covering page.
    if (seatUnderCoveringRoute(item)) return true;
    item->forceActiveFocus(Qt::OtherFocusReason);
    return true;
}

bool moveFocusFirst(const QList<QQuickItem*>& items) {
    for (QQuickItem* item : items)
        if (moveFocus(item)) return true;
    return false;
}

void layOutPositionersUnder(QQuickItem* node) {
    if (!node) return;
    // Inner before outer, since an outer one reads the inner one's size. A clean positioner's
    // polish returns at once.
    for (QQuickItem* child : node->childItems()) {
        if (!child->isVisible()) continue;
        layOutPositionersUnder(child);
        if (child->inherits("QQuickBasePositioner")) child->ensurePolished();
    }
}

bool moveFocusDirectionally(QQuickWindow* window, FocusDirection dir, QQuickItem* within) {
    try {
        if (!window) return false;
        // Runs before any box is read, the focused item's included, so that start and candidates
        // are measured in the same layout.
        layOutPositionersUnder(within ? within : window->contentItem());
        QQuickItem* focused = window->activeFocusItem();
        const auto from = focusRect(focused);
        // Without a focused item that has a box there is no starting point. That item may lie
        // outside `within`, which limits only the candidates.
        if (!from) return false;
        const auto items = candidatesUnder(within ? within : window->contentItem());
        std::vector<QQuickItem*> kept;
        std::vector<QRectF> rects;
        kept.reserve(items.size());
        rects.reserve(items.size());
        for (QQuickItem* c : items) {
            if (c == focused) continue;
            const auto r = focusRect(c);
            if (!r) continue;
            kept.push_back(c);
            rects.push_back(*r);
        }
        // The result indexes `rects`, and `kept` is filled in step with it; `items` may be longer
        // because the focused item and those without a box were left out.
        const int best = geometry::pickDirectional(*from, rects, QSizeF(window->size()), dir);
        if (best < 0) return false;
        kept[std::size_t(best)]->forceActiveFocus(Qt::OtherFocusReason);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

QQuickWindow* inputWindow() {
    if (auto* w = qobject_cast<QQuickWindow*>(QGuiApplication::focusWindow())) return w;
    // Used when no window has the platform's focus or the one that has it is not a Qt Quick
    // window.
    for (QWindow* w : QGuiApplication::topLevelWindows()) {
        auto* qw = qobject_cast<QQuickWindow*>(w);
        if (qw && qw->isVisible() && qw->activeFocusItem()) return qw;
    }
    return nullptr;
}

bool isScroller(const QQuickItem* item) { return item && item->inherits("QQuickFlickable"); }

namespace {
bool scrollsVertically(const QQuickItem* f) {
    // Orientation and flow are asked first because ListView and GridView also inherit
    // flickableDirection from Flickable.
    const QVariant orientation = f->property("orientation");
    if (orientation.isValid()) return orientation.toInt() == Qt::Vertical; // ListView
    const QVariant flow = f->property("flow");
    if (flow.isValid()) return flow.toInt() == 0; // GridView.FlowLeftToRight scrolls vertically
    switch (f->property("flickableDirection").toInt()) {
    case 1: return false; // HorizontalFlick
    case 2:
    case 3: return true;
    // The automatic directions are judged by size: content 1200 high in an 800 high view scrolls
    // vertically, content of exactly 800 does not.
    default: return f->property("contentHeight").toReal() != f->height();
    }
}
} // namespace

QQuickItem* verticalScrollerAround(const QQuickItem* item) {
    // Starting at the parent means a scroller asked about itself yields the one around it.
    for (QQuickItem* it = item ? item->parentItem() : nullptr; it; it = it->parentItem())
        if (isScroller(it) && scrollsVertically(it)) return it;
    return nullptr;
}

} // namespace tarvo::ui::focus
