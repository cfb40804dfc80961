/*
 * Scrolls a flickable by key presses, and separately brings a group of controls into view when
 * focus enters it. `handleKey` returns false at the top or bottom edge, leaving the key for
 * others. The revealer follows the group to its window, then that window's focus item, and reveals
 * on the step from outside to inside: once after a frame and once more after a delay.
 */
#include "DpadScroller.h"

#include "core/utils/Clock.h"
#include "widgets/focus/ScrollReveal.h"

#include <QQuickWindow>

namespace tarvo::ui {

void DpadScroller::setFlickable(QQuickItem* f) {
    if (m_flickable == f) return;
    m_flickable = f;
    Q_EMIT flickableChanged();
}

void DpadScroller::setStep(qreal s) {
    if (qFuzzyCompare(m_step, s)) return;
    m_step = s;
    Q_EMIT stepChanged();
}

void DpadScroller::scrollBy(qreal delta) {
    if (!m_flickable) return;
    const qreal current = m_flickable->property("contentY").toReal();
    reveal::animateTo(m_flickable, Qt::Vertical, current + delta, kScrollMs);
}

bool DpadScroller::handleKey(int key) {
    QQuickItem* f = m_flickable;
    switch (key) {
    case Qt::Key_Down: {
        if (!f) return true; // nothing to move, but the key is ours
        const auto e = reveal::verticalExtent(f);
        // Within `kEdgePx` of the end counts as the end, so a small remainder of travel does not
        // swallow the key.
        if (f->property("contentY").toReal() >= e.max - kEdgePx) return false;
        scrollBy(m_step);
        return true;
    }
    case Qt::Key_Up: {
        if (!f) return false;
        const auto e = reveal::verticalExtent(f);
        if (f->property("contentY").toReal() <= e.min + kEdgePx) return false;
        scrollBy(-m_step);
        return true;
    }
    // Unlike the arrows, the page keys are consumed even at an edge or with no flickable.
    case Qt::Key_PageDown: scrollBy(kPageStepPx); return true;
    case Qt::Key_PageUp: scrollBy(-kPageStepPx); return true;
    default: return false;
    }
}

GroupRevealer::~GroupRevealer() {
    if (m_pending) Clock::instance().cancel(m_pending);
}

void GroupRevealer::setGroup(QQuickItem* g) {
    if (m_group == g) return;
    if (m_group) disconnect(m_group, nullptr, this, nullptr);
    m_group = g;
    // The group may have no window yet or move to another one later, so `attach` runs on each
    // change as well as right now.
    if (m_group) connect(m_group, &QQuickItem::windowChanged, this, &GroupRevealer::attach);
    attach();
    Q_EMIT groupChanged();
}

void GroupRevealer::attach() {
    QQuickWindow* w = m_group ? m_group->window() : nullptr;
    if (w == m_window) return;
    // This also drops a reveal still waiting for a frame of the old window.
    if (m_window) disconnect(m_window, nullptr, this, nullptr);
    m_window = w;
    if (m_window) connect(m_window, &QQuickWindow::activeFocusItemChanged, this, &GroupRevealer::onFocusChanged);
    // Focus may already be inside the group when the window is attached.
    onFocusChanged();
}

void GroupRevealer::onFocusChanged() {
    QQuickItem* f = m_window ? m_window->activeFocusItem() : nullptr;
    // `isAncestorOf` is false for the item itself, so focus on the group item alone is not inside.
    const bool inside = f && m_group && m_group->isAncestorOf(f);
    // Moving between two controls inside the group is not an entry.
    if (inside && !m_inside) scheduleReveals();
    m_inside = inside;
}

void GroupRevealer::scheduleReveals() {
    if (!m_window) return;
    // After the frame that lays the group out, so its geometry is final.
    auto conn = std::make_shared<QMetaObject::Connection>();
    *conn = connect(
        m_window, &QQuickWindow::frameSwapped, this,
        [this, conn] {
            // `frameSwapped` fires for each frame, so the connection removes itself after the
            // first.
            disconnect(*conn);
            reveal();
            // A new entry replaces the second reveal still pending from an earlier one.
            if (m_pending) Clock::instance().cancel(m_pending);
            m_pending = Clock::instance().callLater(kSecondRevealMs, this, [this] {
                m_pending = 0;
                reveal();
            });
        },
        Qt::QueuedConnection);
    // An idle window draws nothing, so a frame is requested to make the signal come.
    m_window->update();
}

void GroupRevealer::reveal() {
    if (!m_group || !m_group->window()) return;
    reveal::ensureVisible(m_group, QRectF(0, 0, m_group->width(), m_group->height()), reveal::Policy::EndThenStart,
                          kRevealMs);
    Q_EMIT revealed();
}

} // namespace tarvo::ui
