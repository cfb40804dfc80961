/*
 * Connects the focus memory to the window and the navigator the page currently lives in.
 * itemChange notices a new window or parent and rewires the signals; from then on the window's
 * frames run the queued steps, its focus changes go to the memory, and the navigator's depth
 * changes show when the page is covered or in front again. m_wasFront and m_coveredByPage carry
 * that state from one depth change to the next. The memory keeps a plain pointer to this item, so
 * it has to be cleared whenever the two part.
 */
#include "features/favourites/hub/HubFocusScope.h"

#include "features/favourites/hub/HubLists.h"
#include "widgets/focus/FocusKit.h"
#include "widgets/focus/FocusTree.h"
#include "widgets/navigation/RootNavigator.h"

#include <QJSValue>
#include <QQuickWindow>
#include <algorithm>

namespace tarvo::features::favourites {

HubFocusScope::HubFocusScope(QQuickItem* parent) : QQuickItem(parent) { setFlag(ItemIsFocusScope, true); }

HubFocusScope::~HubFocusScope() {
    if (m_memory) m_memory->setHost(nullptr);
}

void HubFocusScope::setMemory(HubFocusMemory* memory) {
    if (m_memory == memory) return;
    // The former memory is detached first, otherwise it would go on sending its repairs to this
    // page.
    if (m_memory) m_memory->setHost(nullptr);
    m_memory = memory;
    if (m_memory) m_memory->setHost(this);
    Q_EMIT memoryChanged();
}

void HubFocusScope::setFallbackItem(QQuickItem* item) {
    if (m_fallback == item) return;
    m_fallback = item;
    Q_EMIT fallbackItemChanged();
}

void HubFocusScope::setBody(QQuickItem* item) {
    if (m_body == item) return;
    m_body = item;
    Q_EMIT bodyChanged();
}

void HubFocusScope::itemChange(ItemChange change, const ItemChangeData& data) {
    QQuickItem::itemChange(change, data);
    // The window is null when the item leaves its scene; watchWindow then only disconnects.
    if (change == ItemSceneChange) watchWindow(data.window);
    if (change == ItemParentHasChanged || change == ItemSceneChange) watchNavigator();
}

void HubFocusScope::watchWindow(QQuickWindow* window) {
    if (m_window == window) return;
    // Null for signal and slot drops every connection from the old window to this item, including
    // the lambda, which could not be named on its own.
    if (m_window) disconnect(m_window, nullptr, this, nullptr);
    m_window = window;
    if (!m_window) return;
    // afterAnimating is emitted on the GUI thread before the scene graph is synchronised, so steps
    // may touch items directly.
    connect(m_window, &QQuickWindow::afterAnimating, this, &HubFocusScope::onFrame);
    connect(m_window, &QQuickWindow::activeFocusItemChanged, this, [this] {
        if (m_memory && m_window) m_memory->onPrimaryFocus(m_window->activeFocusItem());
    });
}

void HubFocusScope::watchNavigator() {
    ui::RootNavigator* nav = ui::RootNavigator::of(this);
    if (nav == m_navigator) return;
    if (m_navigator) disconnect(m_navigator, nullptr, this, nullptr);
    m_navigator = nav;
    if (m_navigator) connect(m_navigator, &ui::RootNavigator::depthChanged, this, &HubFocusScope::onRoutes);
    // Records the present state, so the next depth change is compared with this navigator and not
    // with the former one.
    m_wasFront = isFront();
}

void HubFocusScope::onRoutes() {
    const bool front = isFront();
    if (!front && m_navigator) {
        // Only a page above the hub brings the focus back to the opened card when it closes.
        QQuickItem* top = m_navigator->currentPage();
        // The flag is only ever set here, not cleared, so a dialog opened on top of a covering
        // page does not cancel the restore.
        auto* route = top ? qobject_cast<ui::NavRoute*>(top->parentItem()) : nullptr;
        if (route && !route->isDialog()) m_coveredByPage = true;
    }
    // Acts only on the change from covered to front; depth changes while the page stays in front
    // do nothing.
    if (front && !m_wasFront) {
        const bool restore = m_coveredByPage;
        m_coveredByPage = false;
        if (restore && m_memory) m_memory->restore();
        // Frames may have stopped while the page was covered; the waiting steps run on the next.
        if (m_window) m_window->update();
    }
    m_wasFront = front;
}

// Without a navigator or a current page the hub counts as in front, so repairs still run. The
// current page may also be an ancestor that wraps this item.
bool HubFocusScope::isFront() const {
    if (!m_navigator) return true;
    QQuickItem* top = m_navigator->currentPage();
    if (!top) return true;
    return top == this || top->isAncestorOf(this);
}

bool HubFocusScope::focusNode(QObject* node) {
    auto* item = qobject_cast<QQuickItem*>(node);
    if (!item || !item->window()) return false;
    if (!ui::focus::moveFocus(item)) return false;
    // Reports the outcome and not the attempt: seat retries and sync turns to reseat when the item
    // does not have the active focus afterwards.
    return item->hasActiveFocus();
}

QObject* HubFocusScope::primaryFocus() const { return m_window ? m_window->activeFocusItem() : nullptr; }

QObject* HubFocusScope::parentOf(QObject* object) const {
    auto* item = qobject_cast<QQuickItem*>(object);
    return item ? item->parentItem() : nullptr;
}

bool HubFocusScope::isScope(QObject* object) const {
    auto* item = qobject_cast<QQuickItem*>(object);
    return item && ui::focus::isFocusScope(item);
}

bool HubFocusScope::inTree(QObject* node) const {
    auto* item = qobject_cast<QQuickItem*>(node);
    return item && item->window() && item->parentItem() && item->isVisible();
}

void HubFocusScope::afterFrame(std::function<void()> step, bool requestFrame) {
    // Without a window the step simply stays queued until one is attached and draws a frame.
    m_steps.push_back(std::move(step));
    if (requestFrame && m_window) m_window->update();
}

void HubFocusScope::afterFrame(const QJSValue& fn) {
    if (!fn.isCallable()) return;
    afterFrame([fn]() mutable { fn.call(); }, true);
}

void HubFocusScope::onFrame() {
    // Steps queued by these steps wait for the frame after.
    std::vector<std::function<void()>> due;
    // The queue is emptied before the steps run, because a step that queues another would
    // otherwise grow the vector while it is being looped over.
    due.swap(m_steps);
    for (auto& step : due) step();
}

void HubFocusScope::reveal(QObject* node) {
    if (auto* item = qobject_cast<QQuickItem*>(node)) ui::FocusKit().reveal(item);
}

bool HubFocusScope::focusBodyFirst() {
    if (!m_body) return false;
    // The corners compared below depend on item positions, so pending positioner layouts are
    // settled first.
    ui::focus::layOutPositionersUnder(m_body);
    QList<QQuickItem*> items;
    QList<QPointF> corners;
    // The cards only, when there are any: the reminders above the rails are not where Down goes.
    std::vector<QQuickItem*> candidates = ui::focus::candidatesUnder(m_body);
    // If no candidate is a card, the list stays unfiltered and the focus can still enter the body.
    if (m_memory &&
        std::any_of(candidates.begin(), candidates.end(), [this](QQuickItem* item) { return m_memory->isOurs(item); }))
        std::erase_if(candidates, [this](QQuickItem* item) { return !m_memory->isOurs(item); });
    for (QQuickItem* item : candidates) {
        const auto rect = ui::focus::focusRect(item);
        if (!rect || rect->isEmpty()) continue;
        // Both lists grow together, so the index found among the corners is valid for items.
        // Mirrored, right edges of 300 and 600 become -300 and -600, and the smaller value is the
        // card furthest right.
        items.push_back(item);
        // Right to left, the first card of a row is the one furthest right.
        corners.push_back(QPointF(m_mirrored ? -rect->right() : rect->left(), rect->top()));
    }
    const int pick = topLeftOf(corners);
    return pick >= 0 && ui::focus::moveFocus(items.at(pick));
}

// Answers true when there is no focused item, no rectangle for it or no body.
bool HubFocusScope::atBodyTop() const {
    QQuickItem* focused = m_window ? m_window->activeFocusItem() : nullptr;
    const auto rect = ui::focus::focusRect(focused);
    if (!focused || !rect || !m_body) return true;
    for (QQuickItem* item : ui::focus::candidatesUnder(m_body)) {
        // Only cards count: Up from the first rail goes to the chips over the reminders.
        if (item == focused || (m_memory && !m_memory->isOurs(item))) continue;
        // The two extra pixels tolerate slight overlap: with the focused top at 200, a card ending
        // at 202 still lies above and one ending at 203 does not.
        const auto other = ui::focus::focusRect(item);
        if (other && !other->isEmpty() && other->bottom() <= rect->top() + 2) return false;
    }
    return true;
}

} // namespace tarvo::features::favourites
