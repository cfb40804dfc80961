/*
 * Brings a belt into view when focus enters it from outside. A focus change in the window starts
 * two steps, each run after a further frame: the first rewinds the row unless the person is coming
 * back from a page above, the second focuses the leftmost item, scrolls the page and the item into
 * view and emits entered(). Separately, the navigator's depth is watched to notice such a return.
 * Both steps check the focus again, because it may have left in the meantime.
 */
#include "widgets/belts/BeltFocusReveal.h"

#include "widgets/focus/FocusTree.h"
#include "widgets/focus/ScrollReveal.h"
#include "widgets/navigation/RootNavigator.h"

#include <QQuickWindow>

#include <cmath>

namespace tarvo::ui {

namespace {

// Searches depth first among the descendants; the root itself is not considered.
QQuickItem* firstFlickableUnder(QQuickItem* root) {
    if (!root) return nullptr;
    for (QQuickItem* child : root->childItems()) {
        if (focus::isScroller(child)) return child;
        if (QQuickItem* found = firstFlickableUnder(child)) return found;
    }
    return nullptr;
}

QQuickItem* routeOf(const QQuickItem* item) {
    for (QQuickItem* it = item ? item->parentItem() : nullptr; it; it = it->parentItem()) {
        if (qobject_cast<NavRoute*>(it)) return it;
    }
    return nullptr;
}

} // namespace

BeltFocusReveal::BeltFocusReveal(QQuickItem* parent) : QQuickItem(parent), m_guard(this) {}

BeltFocusReveal::~BeltFocusReveal() {
    disconnect(m_focusConn);
    disconnect(m_navConn);
}

void BeltFocusReveal::setHeader(QQuickItem* item) {
    if (item == m_header) return;
    m_header = item;
    Q_EMIT partsChanged();
}

void BeltFocusReveal::setRow(QQuickItem* item) {
    if (item == m_row) return;
    m_row = item;
    Q_EMIT partsChanged();
}

void BeltFocusReveal::itemChange(ItemChange change, const ItemChangeData& data) {
    QQuickItem::itemChange(change, data);
    if (change == ItemSceneChange) watchWindow(data.window);
    // A move within the same window leaves the scene as it is but can put the belt under another
    // navigator, so parent changes count too.
    if (change == ItemSceneChange || change == ItemParentHasChanged) watchNavigator();
}

void BeltFocusReveal::watchWindow(QQuickWindow* window) {
    if (window == m_window) return;
    disconnect(m_focusConn);
    m_window = window;
    // Focus that is already inside in the new window counts as an entry at the next focus change.
    m_inside = false;
    if (window)
        m_focusConn = connect(window, &QQuickWindow::activeFocusItemChanged, this,
                              &BeltFocusReveal::onActiveFocusItemChanged);
}

bool BeltFocusReveal::hasFocusInside() const {
    QQuickItem* focused = m_window ? m_window->activeFocusItem() : nullptr;
    return focused && (focused == this || isAncestorOf(focused));
}

void BeltFocusReveal::onActiveFocusItemChanged() {
    const bool inside = hasFocusInside();
    const bool entering = inside && !m_inside;
    // Stored before the early return, so that moves within the belt are not taken for entries and
    // leaving it arms the next one.
    m_inside = inside;
    if (!entering) return;
    m_enteredOn = m_window ? m_window->activeFocusItem() : nullptr;
    afterNextFrame([this] { enterStepOne(); });
}

void BeltFocusReveal::afterNextFrame(std::function<void()> fn) {
    if (!m_window) return;
    // The row's items are laid out by then, so their rectangles can be compared.
    QPointer<BeltFocusReveal> self(this);
    // Shared, because the handler needs its own connection to disconnect itself, and that exists
    // only once connect() has returned. This makes the callback run for one frame.
    auto conn = std::make_shared<QMetaObject::Connection>();
    *conn = connect(m_window, &QQuickWindow::frameSwapped, this, [self, conn, fn = std::move(fn)] {
        disconnect(*conn);
        if (self) QMetaObject::invokeMethod(self.data(), fn, Qt::QueuedConnection);
    });
    // An idle window draws nothing, so without this request the callback could wait indefinitely.
    m_window->update();
}

void BeltFocusReveal::enterStepOne() {
    // Returning here leaves the returning mark in place for the next entry.
    if (!hasFocusInside()) return;
    const bool wasReturning = m_guard.takeReturning();
    Q_EMIT returningChanged();
    if (!wasReturning) rewindRow();
    // Waits for one more frame, so that leftmostItem() compares positions after the rewind.
    afterNextFrame([this, wasReturning] { enterStepTwo(!wasReturning); });
}

void BeltFocusReveal::enterStepTwo(bool rewound) {
    if (!hasFocusInside()) return;
    // Focus the person already moved within the row stays where they put it.
    const bool untouched = m_window && m_enteredOn && m_window->activeFocusItem() == m_enteredOn.data();
    if (QQuickItem* first = leftmostItem(); untouched && first && !first->hasActiveFocus()) focus::moveFocus(first);
    revealBelt();
    if (QQuickItem* focused = m_window ? m_window->activeFocusItem() : nullptr;
        focused && m_row && m_row->isAncestorOf(focused))
        reveal::ensureVisible(focused, QRectF(0, 0, focused->width(), focused->height()), reveal::Policy::Minimal,
                              kRevealMs);
    Q_EMIT entered(rewound);
}

void BeltFocusReveal::rewindRow() {
    QQuickItem* list = firstFlickableUnder(m_row);
    if (!list) return;
    const double start = reveal::horizontalExtent(list).min;
    // Measured from the start of the extent, which need not be 0: with a start of -40 and contentX
    // at 200 the offset is 240 and the row goes back to -40. NaN fails the comparison, so it is
    // tested apart and rewound as well.
    const double offset = list->property("contentX").toReal() - start;
    if (offset > 0 || std::isnan(offset)) reveal::animateTo(list, Qt::Horizontal, start, 0);
}

void BeltFocusReveal::revealBelt() {
    // Only a belt whose top is above the visible region moves the page; one further down is
    // revealed by its focused item alone.
    for (QQuickItem* scroller = focus::verticalScrollerAround(this); scroller;
         scroller = focus::verticalScrollerAround(scroller)) {
        auto* content = scroller->property("contentItem").value<QQuickItem*>();
        if (!content) break;
        // In content coordinates, the same ones contentY uses. With contentY at 500, a belt top at
        // 300 scrolls the page to 300, while one at 900 leaves it alone. The loop then repeats
        // this for the next scroller outwards.
        const double top = mapToItem(content, QPointF(0, 0)).y();
        if (top < scroller->property("contentY").toReal()) reveal::animateTo(scroller, Qt::Vertical, top, kRevealMs);
    }
}

QQuickItem* BeltFocusReveal::leftmostItem() const {
    if (!m_row) return nullptr;
    const std::vector<QQuickItem*> items = focus::candidatesUnder(m_row);
    QList<QRectF> rects;
    rects.reserve(static_cast<qsizetype>(items.size()));
    // An item without a focus rectangle still adds an empty one, so that an index into rects is
    // also an index into items.
    for (QQuickItem* it : items) rects.append(focus::focusRect(it).value_or(QRectF()));
    const int i = beltLeftmostIndex(rects);
    return i < 0 ? nullptr : items.at(static_cast<std::size_t>(i));
}

bool BeltFocusReveal::focusRow() { return focus::moveFocus(leftmostItem()); }

bool BeltFocusReveal::focusHeader() {
    if (!m_header) return false;
    const std::vector<QQuickItem*> items = focus::candidatesUnder(m_header);
    return !items.empty() && focus::moveFocus(items.front());
}

void BeltFocusReveal::pageAboveClosed() {
    m_guard.markReturning();
    Q_EMIT returningChanged();
}

void BeltFocusReveal::watchNavigator() {
    RootNavigator* nav = RootNavigator::of(this);
    if (nav == m_nav) return;
    disconnect(m_navConn);
    m_nav = nav;
    if (!nav) return;
    // Records the state at the start, so the first depth change is compared with where the belt
    // really stood.
    m_wasCurrent = nav->currentRoute() == routeOf(this);
    m_navConn = connect(nav, &RootNavigator::depthChanged, this, &BeltFocusReveal::onDepthChanged);
}

// Depth changes on opening and on closing a page. Opening one above takes current from true to
// false and marks nothing; closing it takes it back to true, and that step alone marks a return.
void BeltFocusReveal::onDepthChanged() {
    const bool current = m_nav && m_nav->currentRoute() == routeOf(this);
    if (current && !m_wasCurrent) pageAboveClosed();
    m_wasCurrent = current;
}

} // namespace tarvo::ui
