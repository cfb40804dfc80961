#include "PcShellInput.h"

#include "FullscreenHost.h"

#include "core/utils/Log.h"
#include "widgets/focus/FocusTree.h"
#include "widgets/navigation/RootNavigator.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QKeySequence>
#include <QMouseEvent>
#include <QQuickWindow>

namespace tarvo::ui {

namespace {
constexpr std::size_t kFocusHistory = 16;

QString keyLabel(int key) {
    if (key == Qt::Key_Escape) return QStringLiteral("Escape");
    if (key == Qt::Key_Back) return QStringLiteral("Browser Back");
    return QKeySequence(key).toString();
}
} // namespace

PcShellInput::PcShellInput(QQuickItem* parent) : QQuickItem(parent) {
    // Sees keys bubbling up from the focused control but never takes focus itself.
    setActiveFocusOnTab(false);
}

PcShellInput::~PcShellInput() {
    if (m_window) m_window->removeEventFilter(this);
}

bool PcShellInput::isPcBackKey(int key) { return key == Qt::Key_Escape || key == Qt::Key_Back; }

bool PcShellInput::isPcFullscreenKey(int key, bool alt, bool control, bool meta) {
    Q_UNUSED(control);
    Q_UNUSED(meta);
    if (key == Qt::Key_F11) return true;
    return alt && (key == Qt::Key_Return || key == Qt::Key_Enter);
}

void PcShellInput::setNavigator(RootNavigator* navigator) {
    if (m_navigator == navigator) return;
    m_navigator = navigator;
    Q_EMIT navigatorChanged();
}

void PcShellInput::setFullscreenHost(FullscreenHost* host) {
    m_host = host;
    this->host().listen();
}

FullscreenHost& PcShellInput::host() const { return m_host ? *m_host : DesktopWindowHost::shared(); }

void PcShellInput::itemChange(ItemChange change, const ItemChangeData& data) {
    QQuickItem::itemChange(change, data);
    if (change == ItemSceneChange) attachTo(data.window);
}

void PcShellInput::attachTo(QQuickWindow* window) {
    if (m_window == window) return;
    if (m_window) {
        m_window->removeEventFilter(this);
        disconnect(m_window, nullptr, this, nullptr);
    }
    m_window = window;
    if (!m_window) return;
    host().listen();
    // The window's filter runs before any item sees a key: the early full-screen keys, the
    // mouse back button anywhere, and back keys that no focused item inside the shell can see.
    m_window->installEventFilter(this);
    connect(m_window, &QQuickWindow::activeFocusItemChanged, this, &PcShellInput::rememberFocus);
}

void PcShellInput::rememberFocus() {
    QQuickItem* f = m_window ? m_window->activeFocusItem() : nullptr;
    if (!f || focus::isFocusScope(f)) return;
    std::erase_if(m_focusHistory, [f](const QPointer<QQuickItem>& p) { return !p || p == f; });
    m_focusHistory.emplace_back(f);
    while (m_focusHistory.size() > kFocusHistory) m_focusHistory.pop_front();
}

bool PcShellInput::onEarlyKey(QKeyEvent* event) {
    const auto mods = QGuiApplication::queryKeyboardModifiers() | event->modifiers();
    if (!isPcFullscreenKey(event->key(), mods & Qt::AltModifier, mods & Qt::ControlModifier, mods & Qt::MetaModifier))
        return false;
    // Down, repeat and up are all taken so that a held key toggles once and no control ever
    // sees F11 or Alt+Enter as a select.
    if (event->type() == QEvent::KeyPress && !event->isAutoRepeat())
        host().toggleFullscreen(event->key() == Qt::Key_F11 ? QStringLiteral("F11") : QStringLiteral("Alt+Enter"));
    event->accept();
    return true;
}

bool PcShellInput::onBackKey(QKeyEvent* event) {
    if (!isPcBackKey(event->key())) return false;
    if (event->type() != QEvent::KeyPress) return false;
    // Holding Escape goes back once: repeats are taken and do nothing.
    if (!event->isAutoRepeat()) [[maybe_unused]]
        QCoro::Task<> running = back(keyLabel(event->key()));
    event->accept();
    return true;
}

void PcShellInput::keyPressEvent(QKeyEvent* event) {
    if (!onBackKey(event)) event->ignore();
}

void PcShellInput::keyReleaseEvent(QKeyEvent* event) { event->ignore(); }

bool PcShellInput::eventFilter(QObject* watched, QEvent* event) {
    if (watched != m_window || m_redelivering) return QQuickItem::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease: {
        auto* key = static_cast<QKeyEvent*>(event);
        if (onEarlyKey(key)) return true;
        if (!isPcBackKey(key->key()) || event->type() != QEvent::KeyPress) break;
        QQuickItem* f = m_window->activeFocusItem();
        // Focus inside the shell: the key bubbles to keyPressEvent after every item under it.
        if (f && (f == this || isAncestorOf(f))) break;
        // Focus elsewhere: let those items try first, and take the key only when none did.
        if (f) {
            m_redelivering = true;
            key->setAccepted(false);
            QCoreApplication::sendEvent(m_window, key);
            m_redelivering = false;
            if (key->isAccepted()) return true;
        }
        onBackKey(key);
        return true;
    }
    case QEvent::MouseButtonPress: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        const QPointF local = mapFromScene(mouse->scenePosition());
        if ((mouse->buttons() & Qt::BackButton) && contains(local)) [[maybe_unused]]
            QCoro::Task<> running = back(QStringLiteral("mouse back"));
        break; // the press goes on to whatever is under the pointer
    }
    default: break;
    }
    return QQuickItem::eventFilter(watched, event);
}

bool PcShellInput::leaveTextField() {
    QQuickItem* f = m_window ? m_window->activeFocusItem() : nullptr;
    if (!f || !focus::isInsideTextField(f)) return false;
    // Back to the control focused before the field, when it can still take focus.
    for (auto it = m_focusHistory.rbegin(); it != m_focusHistory.rend(); ++it) {
        QQuickItem* prev = *it;
        if (!prev || prev == f || focus::isInsideTextField(prev)) continue;
        if (!prev->window() || !prev->isVisible() || !prev->isEnabled() || !focus::ancestorsAllowFocus(prev)) continue;
        prev->forceActiveFocus(Qt::OtherFocusReason);
        return true;
    }
    // Nothing to return to: the field just lets go, leaving focus on its scope.
    QQuickItem* editor = f;
    while (editor && !focus::isTextEditor(editor)) editor = editor->parentItem();
    if (editor) editor->setFocus(false);
    return true;
}

QCoro::Task<> PcShellInput::back(QString source) {
    QPointer<PcShellInput> self(this);
    if (leaveTextField()) co_return;
    QPointer<RootNavigator> nav = m_navigator;
    if (!nav || !nav->canPop()) {
        Q_EMIT releaseStaleFullscreenHolds(QStringLiteral("back (") + source + QStringLiteral(") on the shell"));
        FullscreenHost& h = host();
        QCoro::Task<bool> asking = h.isFullscreen();
        const bool full = co_await std::move(asking);
        if (!self) co_return;
        if (full) {
            QCoro::Task<> leaving = h.setFullscreen(false, QStringLiteral("back on the shell"));
            co_await std::move(leaving);
            co_return;
        }
    }
    if (nav) nav->maybePop();
    log::line(u"SHELL", {{u"back", source}});
}

} // namespace tarvo::ui
