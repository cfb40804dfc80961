/*
 * Watches the window's active focus item and scrolls the hero's top edge into view when focus
 * enters the hero from outside on a TV. Each entry asks for two reveals, one after the next frame
 * and one 220 ms later. A new hero or a change of its window moves the focus connection along, and
 * the last known inside state keeps moves between the hero's own controls from counting as
 * entries.
 */
#include "DetailHeroReveal.h"

#include "core/DeviceFacts.h"
#include "widgets/focus/ScrollReveal.h"

#include <QQuickWindow>

#include <memory>
#include <utility>

namespace tarvo::ui {

DetailHeroReveal::DetailHeroReveal(QObject* parent) : QObject(parent), m_tv(DeviceTier::isTv()) {}

DetailHeroReveal::~DetailHeroReveal() {
    disconnect(m_windowConnection);
    disconnect(m_focusConnection);
    cancelSecondReveal();
}

void DetailHeroReveal::cancelSecondReveal() {
    if (m_secondReveal != 0) Clock::instance().cancel(std::exchange(m_secondReveal, 0));
}

void DetailHeroReveal::setHero(QQuickItem* hero) {
    if (m_hero == hero) return;
    disconnect(m_windowConnection);
    m_hero = hero;
    if (m_hero) m_windowConnection = connect(m_hero, &QQuickItem::windowChanged, this, &DetailHeroReveal::followWindow);
    followWindow();
    Q_EMIT heroChanged();
}

void DetailHeroReveal::setTvDevice(bool on) {
    if (m_tv == on) return;
    m_tv = on;
    Q_EMIT tvDeviceChanged();
}

void DetailHeroReveal::followWindow() {
    QQuickWindow* window = m_hero ? m_hero->window() : nullptr;
    if (window == m_window) return;
    disconnect(m_focusConnection);
    m_window = window;
    // Focus that is already in the hero when the window is taken up is the starting state, not an
    // entry.
    m_inside = heroHoldsFocus();
    if (m_window)
        m_focusConnection = connect(m_window, &QQuickWindow::activeFocusItemChanged, this,
                                    &DetailHeroReveal::onFocusItem);
}

bool DetailHeroReveal::heroHoldsFocus() const {
    QQuickItem* focused = m_window ? m_window->activeFocusItem() : nullptr;
    return m_hero && focused && (focused == m_hero || m_hero->isAncestorOf(focused));
}

void DetailHeroReveal::onFocusItem() {
    const bool inside = heroHoldsFocus();
    const bool entered = inside && !m_inside;
    m_inside = inside;
    if (!entered || !m_tv || !m_window) return;
    // After the next frame, when the focused control's own reveal has started, and once more when
    // the page has settled (a row above may still have been growing).
    QPointer<DetailHeroReveal> self(this);
    // The handle exists only once connect has returned, so the lambda shares a holder for it and
    // can disconnect itself after one frame.
    auto once = std::make_shared<QMetaObject::Connection>();
    *once = connect(m_window, &QQuickWindow::frameSwapped, this, [self, once] {
        disconnect(*once);
        if (self) self->reveal();
    });
    // An idle scene draws nothing, and without a frame the first reveal would never run.
    if (m_window->isVisible()) m_window->update();
    // Counted from the latest entry: the page settles after the last focus move, not the first.
    cancelSecondReveal();
    m_secondReveal = Clock::instance().callLater(kSecondRevealMs, this, [this] {
        // The timer has fired, so its id must not be cancelled later.
        m_secondReveal = 0;
        reveal();
    });
}

void DetailHeroReveal::reveal() {
    // Focus may have left during the wait; scrolling then would pull the page away from the user.
    if (!heroHoldsFocus()) return;
    // The zero-height box asks for the top edge alone, not for the whole hero.
    reveal::ensureVisible(m_hero, QRectF(0, 0, m_hero->width(), 0), reveal::Policy::Minimal, kRevealMs);
}

} // namespace tarvo::ui
