#include "DpadRescue.h"

#include "FocusTree.h"

#include "core/utils/Log.h"

#include <QKeyEvent>
#include <QQuickWindow>

#include <stdexcept>

namespace tarvo::ui {

DpadRescue::DpadRescue(QQuickItem* parent) : QQuickItem(parent) { setFlag(ItemIsFocusScope, true); }

void DpadRescue::setJs(FocusDirection dir, const QJSValue& fn) {
    m_js[std::size_t(dir)] = fn;
    Q_EMIT handlersChanged();
}

bool DpadRescue::directionForKey(int key, Qt::KeyboardModifiers mods, FocusDirection& dir) {
    // Shift/Ctrl/Alt+arrow belong to selection and shortcuts, not to focus movement.
    if ((mods & ~Qt::KeypadModifier) != Qt::NoModifier) return false;
    switch (key) {
    case Qt::Key_Up: dir = FocusDirection::Up; return true;
    case Qt::Key_Right: dir = FocusDirection::Right; return true;
    case Qt::Key_Down: dir = FocusDirection::Down; return true;
    case Qt::Key_Left: dir = FocusDirection::Left; return true;
    default: return false;
    }
}

void DpadRescue::keyPressEvent(QKeyEvent* event) {
    FocusDirection dir{};
    if (!directionForKey(event->key(), event->modifiers(), dir)) {
        event->ignore();
        return;
    }
    // Every arrow that reaches the rescue ends here, whatever the outcome.
    event->accept();
    invoke(dir);
}

bool DpadRescue::runHandler(FocusDirection dir) {
    const auto i = std::size_t(dir);
    if (m_cpp[i] && m_cpp[i]()) return true;
    QJSValue fn = m_js[i];
    if (!fn.isCallable()) return false;
    const QJSValue answer = fn.call();
    if (answer.isError()) throw std::runtime_error(answer.toString().toStdString());
    return answer.toBool();
}

void DpadRescue::invoke(FocusDirection dir) {
    try {
        invokeChain(dir);
    } catch (const std::exception& e) {
        log::line(u"DPAD", QStringLiteral("rescue THREW: ") + QString::fromUtf8(e.what()));
        try {
            focus::moveFocusDirectionally(window(), dir);
        } catch (...) {
            log::caught(u"DpadRescue.invoke");
        }
    }
}

void DpadRescue::invokeChain(FocusDirection dir) {
    QQuickWindow* w = window();
    QQuickItem* f = w ? w->activeFocusItem() : nullptr;
    // Focus that has fallen back onto this scope (or above it), or that sits on a control
    // which was hidden or switched off (Qt leaves focus there), means no control holds it.
    if (!f || f == this || f->isAncestorOf(this) || !f->isVisible() || !f->isEnabled()) {
        Q_EMIT lost();
        return;
    }
    // A single-line input keeps Left and Right for its cursor; Up and Down reach here only
    // because it has no lines to move between, so they go on to the next control.
    const bool vertical = dir == FocusDirection::Up || dir == FocusDirection::Down;
    if (focus::isInsideTextField(f) && !(vertical && f->inherits("QQuickTextInput"))) return;
    if (runHandler(dir)) return;
    if (focus::moveFocusDirectionally(w, dir)) return;
    const bool canStillHold = f->isVisible() && f->isEnabled() && f->hasActiveFocus() && f->window() == w;
    if (canStillHold) return;
    Q_EMIT lost();
}

} // namespace tarvo::ui
