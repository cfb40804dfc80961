/*
 * Forms the base of focusable controls: it turns key presses into select and moreOptions signals
 * and reacts when active focus arrives or leaves. On gaining focus a control first updates the
 * index of the view it is a delegate of, then scrolls itself into sight. Autofocus is requested
 * once the component is complete and in a window, whichever comes last, and is carried out later
 * from the event loop. Keys without a use here are ignored so that parent items can handle them.
 */
#include "FocusableBase.h"

#include "FocusTree.h"
#include "ScrollReveal.h"
#include "widgets/navigation/RootNavigator.h"

#include <QKeyEvent>
#include <QMetaMethod>
#include <QQuickWindow>

namespace tarvo::ui {

namespace {
Qt::KeyboardModifiers significant(Qt::KeyboardModifiers mods) {
    // Num Lock (keypad) never changes what a key means here.
    return mods & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
}
} // namespace

FocusableBase::FocusableBase(QQuickItem* parent) : QQuickItem(parent) {
    // This flag is what the shared focus search looks at, so it makes the control a candidate for
    // arrow-key moves.
    setActiveFocusOnTab(true);
    setAcceptedMouseButtons(Qt::NoButton);
}

bool FocusableBase::isActivateKey(int key, Qt::KeyboardModifiers mods) {
    // Keypad Enter carries the keypad modifier, which is masked out, so it activates; Shift+Enter
    // keeps Shift and does not.
    if (significant(mods) != Qt::NoModifier) return false;
    return key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Select || key == Qt::Key_Space;
}

bool FocusableBase::isMoreOptionsKey(int key, Qt::KeyboardModifiers mods) {
    const auto m = significant(mods);
    // Modifiers are compared for equality, so Ctrl+Shift+F10 is not a match.
    return (key == Qt::Key_Menu && m == Qt::NoModifier) || (key == Qt::Key_F10 && m == Qt::ShiftModifier);
}

bool FocusableBase::hasMoreOptions() const {
    static const QMetaMethod signal = QMetaMethod::fromSignal(&FocusableBase::moreOptions);
    // A connected handler is what makes the options exist; there is no separate flag to keep in
    // step.
    return isSignalConnected(signal);
}

void FocusableBase::connectNotify(const QMetaMethod& signal) {
    QQuickItem::connectNotify(signal);
    // The answer of hasMoreOptions depends on connections, so its change signal is sent from here
    // and from disconnectNotify. It can fire without a real change, as when a second handler
    // connects.
    if (signal == QMetaMethod::fromSignal(&FocusableBase::moreOptions)) Q_EMIT hasMoreOptionsChanged();
}

void FocusableBase::disconnectNotify(const QMetaMethod& signal) {
    QQuickItem::disconnectNotify(signal);
    if (signal == QMetaMethod::fromSignal(&FocusableBase::moreOptions)) Q_EMIT hasMoreOptionsChanged();
}

void FocusableBase::activate() { Q_EMIT select(); }

bool FocusableBase::openMoreOptions() {
    // With no listener the key press stays unhandled and travels on to the parent.
    if (!hasMoreOptions()) return false;
    Q_EMIT moreOptions();
    return true;
}

void FocusableBase::keyPressEvent(QKeyEvent* event) {
    // Key repeats count: holding a key repeats its action, as the toolkit's bindings do.
    if (isActivateKey(event->key(), event->modifiers())) {
        event->accept();
        activate();
        return;
    }
    // openMoreOptions emits a signal, so it has to stay behind the key test.
    if (isMoreOptionsKey(event->key(), event->modifiers()) && openMoreOptions()) {
        event->accept();
        return;
    }
    event->ignore();
}

void FocusableBase::setHovered(bool on) {
    if (m_hovered == on) return;
    m_hovered = on;
    Q_EMIT hoveredChanged();
}

// The flag is read on completion and on entering a window; switching it on later in place requests
// nothing by itself.
void FocusableBase::setAutofocus(bool on) {
    if (m_autofocus == on) return;
    m_autofocus = on;
    Q_EMIT autofocusChanged();
}

void FocusableBase::itemChange(ItemChange change, const ItemChangeData& data) {
    QQuickItem::itemChange(change, data);
    if (change == ItemActiveFocusHasChanged) onActiveFocus(data.boolValue);
    // Covers a control completed outside any window and added to one afterwards. The done flag
    // keeps a later change of window from asking again.
    if (change == ItemSceneChange && data.window && m_autofocus && !m_autofocusDone && isComponentComplete())
        requestAutofocus();
}

void FocusableBase::onActiveFocus(bool on) {
    if (m_focused == on) return;
    // Sent before m_focused changes, so its handlers still see the old state, while focusedChanged
    // handlers see the new one.
    Q_EMIT focusChange(on);
    m_focused = on;
    Q_EMIT focusedChanged();
    if (on) {
        // A new current index can make the view scroll by itself, so the reveal comes after it.
        syncViewCurrentIndex();
        const QRectF box = width() > 0 && height() > 0
                               ? QRectF(0, 0, width(), height())
                                     .adjusted(-kRevealMarginPx, -kRevealMarginPx, kRevealMarginPx, kRevealMarginPx)
                               : QRectF(0, 0, width(), height());
        reveal::ensureVisible(this, box, reveal::Policy::Minimal, kRevealMs);
    }
}

void FocusableBase::syncViewCurrentIndex() {
    // A delegate of a ListView or GridView: the view's own arrow keys step from its current
    // index, so that index follows focus however focus arrived.
    QQuickItem* content = parentItem();
    QQuickItem* view = content ? content->parentItem() : nullptr;
    // Only a direct child of the view's content item passes; a control nested deeper inside a
    // delegate leaves the index alone.
    if (!view || !view->inherits("QQuickItemView") || view->property("contentItem").value<QQuickItem*>() != content)
        return;
    int index = -1;
    if (!QMetaObject::invokeMethod(view, "indexAt", Q_RETURN_ARG(int, index), Q_ARG(qreal, x() + width() / 2),
                                   Q_ARG(qreal, y() + height() / 2)))
        return;
    // A point that hits no row gives -1 and is ignored, and an equal index is not written again.
    if (index >= 0 && view->property("currentIndex").toInt() != index) view->setProperty("currentIndex", index);
}

void FocusableBase::componentComplete() {
    QQuickItem::componentComplete();
    if (m_autofocus && window()) requestAutofocus();
}

void FocusableBase::requestAutofocus() {
    // Set when the request is queued, not when focus arrives, so a request that gives way below is
    // not repeated.
    m_autofocusDone = true;
    // Once the surrounding page is in place: only when its focus scope has nothing focused yet,
    // so a page built under another one does not steal focus from what the user is on.
    QMetaObject::invokeMethod(
        this,
        [this] {
            // The control may have left its window while the call was queued; if it was destroyed,
            // Qt drops the call.
            if (!window()) return;
            QQuickItem* scope = parentItem();
            while (scope && !(scope->flags() & ItemIsFocusScope)) scope = scope->parentItem();
            QQuickItem* scoped = scope ? scope->scopedFocusItem() : nullptr;
            // Only another visible item that is not a scope blocks the request. A hidden item or a
            // nested scope in that place does not, and neither does having no scope at all.
            if (scoped && scoped != this && scoped->isVisible()) {
                // The scope already has a focused control; keep it.
                if (!(scoped->flags() & ItemIsFocusScope)) return;
            }
            // On a covered page the control becomes that page's own focus and active focus stays
            // where it is.
            if (focus::seatUnderCoveringRoute(this)) return;
            forceActiveFocus(Qt::OtherFocusReason);
        },
        Qt::QueuedConnection);
}

} // namespace tarvo::ui
