/*
 * Supports manage pages with layout and scroll helpers, a filter for held select keys and an
 * awaitable confirmation. The guard filters its window's key events, not its own: itemChange
 * follows the window, while key events and focus moves feed the single okDown flag.
 * askManageConfirm pushes a page, waits until it has left the window and returns what
 * ManageConfirmState recorded through its finished signal.
 */
#include "widgets/manage/ManageKit.h"

#include "widgets/focus/ScrollReveal.h"
#include "widgets/navigation/PageGone.h"
#include "widgets/navigation/PagePush.h"
#include "widgets/navigation/RootNavigator.h"

#include <QKeyEvent>
#include <QQuickWindow>

#include <memory>

using namespace Qt::StringLiterals;

namespace tarvo::ui {

bool ManageKit::compact(double windowWidth) { return windowWidth > 0 && windowWidth < kCompactBelowPx; }

void ManageKit::revealFocus(QQuickItem* item) {
    if (!item || !item->window() || item->width() <= 0 || item->height() <= 0) return;
    const double m = kRevealMarginPx;
    // The margin grows the target rectangle on every side: a 100 x 40 control is revealed as 148 x
    // 88, starting at (-24, -24) in its own coordinates.
    reveal::ensureVisible(item, QRectF(0, 0, item->width(), item->height()).adjusted(-m, -m, m, m),
                          reveal::Policy::Minimal, kRevealMs);
}

HeldOkGuard::HeldOkGuard(QQuickItem* parent) : QQuickItem(parent) {
    setFlag(ItemHasContents, false);
    setActiveFocusOnTab(false);
}

HeldOkGuard::~HeldOkGuard() {
    if (m_window) m_window->removeEventFilter(this);
}

bool HeldOkGuard::isSelectKey(int key) {
    return key == Qt::Key_Select || key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space;
}

// The scene change also arrives with a null window when the item is taken out of one, which makes
// watchWindow drop the old filter.
void HeldOkGuard::itemChange(ItemChange change, const ItemChangeData& data) {
    QQuickItem::itemChange(change, data);
    if (change == ItemSceneChange) watchWindow(data.window);
}

void HeldOkGuard::watchWindow(QQuickWindow* window) {
    if (m_window == window) return;
    if (m_window) {
        m_window->removeEventFilter(this);
        // Without this, focus moves in the window left behind would still reach onFocusMoved and
        // be judged against the new window.
        disconnect(m_window, nullptr, this, nullptr);
    }
    m_window = window;
    if (!m_window) return;
    // The window hears a key before the focused control does, so a swallowed repeat reaches none.
    m_window->installEventFilter(this);
    connect(m_window, &QQuickWindow::activeFocusItemChanged, this, &HeldOkGuard::onFocusMoved);
}

bool HeldOkGuard::holdsFocus() const {
    // Having no window or no focused item counts as not holding the focus, so the filter then lets
    // keys pass.
    QQuickItem* focus = m_window ? m_window->activeFocusItem() : nullptr;
    return focus && (focus == this || isAncestorOf(focus));
}

void HeldOkGuard::onFocusMoved() {
    // A dialog over the page, or another page, takes the key: what it does with it is not ours.
    if (!holdsFocus()) setOkDown(false);
}

void HeldOkGuard::setOkDown(bool on) {
    if (m_okDown == on) return;
    m_okDown = on;
    Q_EMIT okDownChanged();
}

// Returning true swallows the event. Presses and releases always go through; a repeat is swallowed
// only when the focus is in here and no fresh press was seen. One flag serves all the select keys,
// so releasing one of them ends the hold for the others too.
bool HeldOkGuard::eventFilter(QObject* watched, QEvent* event) {
    if (watched != m_window || (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease)) return false;
    auto* key = static_cast<QKeyEvent*>(event);
    if (!isSelectKey(key->key()) || !holdsFocus()) return false;
    if (event->type() == QEvent::KeyRelease) {
        // Some platforms send a release flagged as auto-repeat between repeats; the key is still
        // down then, so the flag must stay.
        if (!key->isAutoRepeat()) setOkDown(false);
        return false;
    }
    if (!key->isAutoRepeat()) {
        setOkDown(true);
        return false;
    }
    // A repeat of a press this page never saw.
    return !m_okDown;
}

ManageConfirmState::ManageConfirmState(QString title, QString body, QString confirmText, bool confirmFirst,
                                       QObject* parent)
    : QObject(parent), m_title(std::move(title)), m_body(std::move(body)), m_confirmText(std::move(confirmText)),
      m_confirmFirst(confirmFirst) {}

void ManageConfirmState::answer(bool yes) {
    if (m_done) return;
    m_done = true;
    m_confirmed = yes;
    Q_EMIT finished();
}

QCoro::Task<bool> askManageConfirm(QString title, QString body, QString confirmText, bool confirmFirst,
                                   QString cancelText) {
    if (!rootPageEngine()) co_return false;
    auto* confirm = new ManageConfirmState(std::move(title), std::move(body), std::move(confirmText), confirmFirst);
    confirm->setCancelText(std::move(cancelText));
    // Shared with the slot so that the answer survives the question object, which is deleted along
    // with its page. Dismissal without an answer leaves it false.
    auto confirmed = std::make_shared<bool>(false);
    QObject::connect(confirm, &ManageConfirmState::finished, confirm,
                     [confirm, confirmed] { *confirmed = confirm->confirmed(); });
    QPointer<QQuickItem> page = pushRootPage({u"TarvoTV"_s,
                                              u"ManageConfirmDialog"_s,
                                              u"qrc:/manage/ManageConfirmRoute.qml"_s,
                                              {{u"confirm"_s, QVariant::fromValue(static_cast<QObject*>(confirm))}},
                                              true},
                                             u"MANAGE"_s);
    if (!page) {
        confirm->deleteLater();
        co_return false;
    }
    confirm->setParent(page);
    auto waiting = pageGone(page, RootNavigator::root());
    co_await std::move(waiting);
    co_return *confirmed;
}

} // namespace tarvo::ui
