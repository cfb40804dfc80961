#include "FocusSeatGuard.h"

#include "FocusGeometry.h"
#include "FocusTree.h"

#include "widgets/navigation/RootNavigator.h"

#include <QKeyEvent>
#include <QQmlIncubationController>
#include <QQuickWindow>

#include <vector>

namespace tarvo::ui {

FocusSeatGuard::FocusSeatGuard(QQuickItem* parent) : QQuickItem(parent) { setActiveFocusOnTab(false); }

FocusSeatGuard::~FocusSeatGuard() {
    if (m_timer) Clock::instance().cancel(m_timer);
}

void FocusSeatGuard::itemChange(ItemChange change, const ItemChangeData& data) {
    QQuickItem::itemChange(change, data);
    if (change != ItemSceneChange || m_window == data.window) return;
    if (m_window) disconnect(m_window, nullptr, this, nullptr);
    m_window = data.window;
    standDown();
    if (m_window) {
        connect(m_window, &QQuickWindow::activeFocusItemChanged, this, &FocusSeatGuard::onFocusChanged);
        onFocusChanged();
    }
}

QQuickItem* FocusSeatGuard::primaryFocus() const { return m_window ? m_window->activeFocusItem() : nullptr; }

bool FocusSeatGuard::focusIsOnScope() const {
    QQuickItem* f = primaryFocus();
    // Qt keeps focus on a control that was hidden or switched off: as stuck as a bare scope.
    return focus::isFocusScope(f) || (f && (!f->isVisible() || !f->isEnabled()));
}

QQuickItem* FocusSeatGuard::seatScope() const {
    QQuickItem* f = primaryFocus();
    QQuickItem* scope = f;
    if (scope && !focus::isFocusScope(scope)) {
        scope = f->parentItem();
        while (scope && !focus::isFocusScope(scope)) scope = scope->parentItem();
    }
    // Focus that fell back to the navigator (or above it) is seated on the page on top: the pages
    // under it stay drawn, and their controls must not take the keys from it.
    RootNavigator* nav = RootNavigator::root();
    if (scope && nav && (scope == nav || scope->isAncestorOf(nav)))
        if (NavRoute* top = nav->currentRoute()) return top;
    return scope;
}

void FocusSeatGuard::onFocusChanged() {
    QQuickItem* f = primaryFocus();
    if (f != m_watched) {
        if (m_watched) disconnect(m_watched, nullptr, this, nullptr);
        m_watched = f;
        if (f) {
            connect(f, &QQuickItem::visibleChanged, this, &FocusSeatGuard::onFocusChanged);
            connect(f, &QQuickItem::enabledChanged, this, &FocusSeatGuard::onFocusChanged);
        }
    }
    if (!focusIsOnScope()) {
        standDown();
        return;
    }
    if (!m_ticks) {
        m_ticks = 0;
        Q_EMIT stateChanged();
    }
    if (!m_timer) schedule();
}

void FocusSeatGuard::schedule() {
    m_timer = Clock::instance().callLater(kTickMs, this, [this] {
        m_timer = 0;
        tick();
    });
}

void FocusSeatGuard::standDown() {
    if (m_timer) Clock::instance().cancel(m_timer);
    const bool changed = m_timer || m_ticks || m_armed;
    m_timer = 0;
    m_ticks.reset();
    m_armed = false;
    if (changed) Q_EMIT stateChanged();
}

void FocusSeatGuard::tick() {
    if (!m_ticks || !focusIsOnScope()) {
        standDown();
        return;
    }
    // A page made between frames is in the window before it is whole, and its own focus request
    // comes only once it is: while anything is still being made the screen has not settled, and
    // seating one of the controls made so far would keep that request from being met.
    m_ticks = objectsBeingMade() ? 0 : *m_ticks + 1;
    Q_EMIT stateChanged();
    // The first tick gives the screen time to settle (and focus something itself).
    if (*m_ticks >= 2) {
        if (seatFocusWithin(seatScope())) {
            standDown();
            return;
        }
        if (!m_armed) {
            m_armed = true;
            Q_EMIT stateChanged();
        }
        if (*m_ticks >= kLastTick) return; // given up; stays armed until a control takes focus
    }
    schedule();
}

bool FocusSeatGuard::objectsBeingMade() const {
    const QQmlEngine* engine = qmlEngine(this);
    const QQmlIncubationController* making = engine ? engine->incubationController() : nullptr;
    return making && making->incubatingObjectCount() > 0;
}

bool FocusSeatGuard::seatFocusWithin(QQuickItem* scope) {
    if (!scope || !scope->window()) return false;
    // Controls made since the last frame are placed where that frame shows them before the
    // top-left one is picked, not where a positioner has yet to move them from.
    focus::layOutPositionersUnder(scope);
    const QSizeF screen = QSizeF(scope->window()->size());
    std::vector<QQuickItem*> ordinary;
    std::vector<QRectF> ordinaryRects;
    std::vector<QQuickItem*> textual;
    std::vector<QRectF> textualRects;
    for (QQuickItem* c : focus::candidatesUnder(scope)) {
        const auto r = focus::focusRect(c);
        if (!r || !geometry::intersectsWindow(*r, screen)) continue;
        if (focus::isInsideTextField(c)) {
            textual.push_back(c);
            textualRects.push_back(*r);
        } else {
            ordinary.push_back(c);
            ordinaryRects.push_back(*r);
        }
    }
    auto& items = ordinary.empty() ? textual : ordinary;
    auto& rects = ordinary.empty() ? textualRects : ordinaryRects;
    const int pick = geometry::pickTopLeft(rects);
    if (pick < 0) return false;
    items[std::size_t(pick)]->forceActiveFocus(Qt::OtherFocusReason);
    return true;
}

bool FocusSeatGuard::isSelectKey(int key) {
    return key == Qt::Key_Select || key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space;
}

void FocusSeatGuard::keyPressEvent(QKeyEvent* event) {
    event->ignore();
    if (!m_armed || event->isAutoRepeat() || !isSelectKey(event->key())) return;
    if (!focusIsOnScope()) return;
    QQuickItem* f = seatScope();
    RootNavigator* nav = qobject_cast<RootNavigator*>(f);
    if (!nav) nav = RootNavigator::of(f);
    if (!nav || !nav->canPop()) return;
    nav->pop();
    standDown();
    event->accept();
}

} // namespace tarvo::ui
