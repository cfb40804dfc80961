/*
 * Runs the editing state of a search field as a small state machine: QML reports focus, inset and
 * key events, and signals tell it what to do next. startEditing() picks the app's own keyboard or
 * the text field, and each path that ends editing submits the trimmed query, clears m_editing and
 * asks for focus to be restored. Most event handlers do nothing unless m_editing is set, so one
 * session is not ended twice.
 */
#include "TvSearchState.h"

#include "widgets/keyboard/OwnKeyboardSetting.h"

#include <QVariant>

namespace tarvo::ui {

TvSearchState::TvSearchState(QObject* parent) : QObject(parent) {}

TvSearchState::~TvSearchState() { cancelBlurTimer(); }

void TvSearchState::setController(QObject* c) {
    if (m_controller == c) return;
    m_controller = c;
    Q_EMIT controllerChanged();
}

// A negative value follows the stored setting, 0 forces the own keyboard off and a positive value
// forces it on. The property shares controllerChanged as its notify signal.
void TvSearchState::setForceOwnKeyboard(int v) {
    if (m_forceOwn == v) return;
    m_forceOwn = v;
    Q_EMIT controllerChanged();
}

bool TvSearchState::useOwnKeyboard() const {
    if (m_forceOwn >= 0) return m_forceOwn > 0;
    return OwnKeyboardSetting::current();
}

// The text is looked up by property name at each call, so the controller can be any QObject with a
// "text" property. Once it is destroyed the QPointer is null and the query is empty.
QString TvSearchState::query() const { return m_controller ? m_controller->property("text").toString() : QString(); }

// Ending a session also drops its pending blur timer. Left running, a timer armed 300 ms before a
// restart would fire 100 ms into the new session and could end it before the field has focus.
void TvSearchState::setEditing(bool on) {
    if (m_editing == on) return;
    m_editing = on;
    if (!on) cancelBlurTimer();
    Q_EMIT editingChanged();
}

void TvSearchState::setSoftSeen(bool on) {
    if (m_softKeyboardSeen == on) return;
    m_softKeyboardSeen = on;
    Q_EMIT softKeyboardSeenChanged();
}

void TvSearchState::startEditing() {
    if (m_editing) return;
    if (useOwnKeyboard()) {
        setEditing(true);
        Q_EMIT openOwnKeyboard();
        return;
    }
    // Forgetting the last session's keyboard keeps an inset of 0, reported before the new keyboard
    // is up, from ending this session. Editing is set before the focus request because the focus
    // and arrow handlers act only while editing.
    setSoftSeen(false);
    setEditing(true);
    Q_EMIT focusFieldRequested();
}

void TvSearchState::keyboardClosed() {
    if (!m_editing) return;
    submitTrimmed();
    setEditing(false);
    Q_EMIT restoreFocusRequested();
}

// Does not test m_editing itself; the callers in this class do. The seen flag is cleared first, so
// if a submitted() handler makes the inset drop to 0, bottomInsetChanged() does not enter here a
// second time.
void TvSearchState::stopEditing() {
    setSoftSeen(false);
    submitTrimmed();
    setEditing(false);
    Q_EMIT restoreFocusRequested();
}

// Only the submitted copy is trimmed: "  alien " is sent as "alien" and the controller keeps its
// spaces. Blank text sends nothing.
void TvSearchState::submitTrimmed() {
    const QString q = query().trimmed();
    if (!q.isEmpty()) Q_EMIT submitted(q);
}

void TvSearchState::cancelBlurTimer() {
    if (m_blurTimer) Clock::instance().cancel(m_blurTimer);
    m_blurTimer = 0;
}

// Focus is recorded even outside editing. Regaining it does not cancel a running timer; the
// callback checks the state when it fires, and another loss starts the pause afresh.
void TvSearchState::fieldFocusChanged(bool hasFocus) {
    m_fieldFocused = hasFocus;
    if (!m_editing || hasFocus) return;
    cancelBlurTimer();
    // A click elsewhere ends editing, but only after a pause: focus that comes straight back
    // (a dialog, the soft keyboard taking a moment) must not cut the user off.
    m_blurTimer = Clock::instance().callLater(kBlurEndMs, this, [this] {
        // This timer has fired, so its id is cleared before stopEditing() reaches
        // cancelBlurTimer().
        m_blurTimer = 0;
        if (m_editing && !m_fieldFocused && m_bottomInset <= 0) stopEditing();
    });
}

// Only a fall to 0 after a positive inset ends editing: 0, 300, 0 ends at the last step, while a
// first 0 is ignored.
void TvSearchState::bottomInsetChanged(qreal inset) {
    m_bottomInset = inset;
    if (!m_editing) return;
    if (inset > 0) {
        setSoftSeen(true);
    } else if (m_softKeyboardSeen) {
        stopEditing();
    }
}

bool TvSearchState::fieldArrow(int key) {
    if (!m_editing || (key != Qt::Key_Up && key != Qt::Key_Down)) return false;
    stopEditing();
    // Sent after stopEditing(), so restoreFocusRequested comes first and the move up or down
    // starts from the restored focus.
    Q_EMIT leftFieldWith(key == Qt::Key_Down);
    return true;
}

} // namespace tarvo::ui
