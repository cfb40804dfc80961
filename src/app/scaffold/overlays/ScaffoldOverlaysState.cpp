/*
 * Builds the separate overlay flows, installs itself as the scaffold's hooks and runs the single
 * snack bar they share. Hook calls go to the flows, and their signals come back here as snack
 * texts or as a change in whether the content is covered. A nonzero timer id means that a timed
 * snack is waiting to close, and each path that replaces or closes the snack clears that id.
 */
#include "app/scaffold/overlays/ScaffoldOverlaysState.h"

#include "app/scaffold/overlays/OverlayText.h"
#include "core/utils/Clock.h"
#include "state/app/UiContext.h"

namespace tarvo::app {

namespace {
constexpr qint64 kSnackMs = 4000;
}

ScaffoldOverlaysState::ScaffoldOverlaysState(QObject* parent) : ScaffoldOverlaysState(ui::appContainer(), parent) {}

ScaffoldOverlaysState::ScaffoldOverlaysState(state::Container* container, QObject* parent)
    : QObject(parent), m_update(std::make_unique<UpdateFlow>(container)),
      m_expiry(std::make_unique<ExpiryNotice>(container)), m_reminders(std::make_unique<ReminderFlow>(container)),
      m_banners(std::make_unique<NotificationBanners>(container)) {
    // Created after the reminder flow because its callback holds a raw pointer to it. Members are
    // destroyed in reverse order of declaration, so the reminder flow must stay declared before
    // this one.
    m_recordingSoon = std::make_unique<RecordingSoonFlow>(
        container, [reminders = m_reminders.get()] { return reminders->popupShowing(); });
    connect(m_update.get(), &UpdateFlow::changed, this, &ScaffoldOverlaysState::coversContentChanged);
    connect(m_expiry.get(), &ExpiryNotice::changed, this, &ScaffoldOverlaysState::coversContentChanged);
    connect(m_update.get(), &UpdateFlow::snackRequested, this, &ScaffoldOverlaysState::onSnack);
    connect(m_reminders.get(), &ReminderFlow::snackRequested, this, &ScaffoldOverlaysState::onSnack);
    // Installed last, so a hook call finds all the flows built.
    m_previousHooks = installScaffoldHooks(this);
}

ScaffoldOverlaysState::~ScaffoldOverlaysState() {
    if (m_snackTimer) Clock::instance().cancel(m_snackTimer);
    // Only when the hooks are still ours: a newer scaffold may have installed its own.
    if (&scaffoldHooks() == this) installScaffoldHooks(m_previousHooks == this ? nullptr : m_previousHooks);
}

bool ScaffoldOverlaysState::coversContent() const {
    return m_update->offered() || m_update->downloading() || m_update->failed() || m_expiry->shown();
}

void ScaffoldOverlaysState::showSnack(const QString& text) { onSnack(text, QString(), false); }

void ScaffoldOverlaysState::onSnack(const QString& text, const QString& actionKey, bool sticky) {
    // Without this cancel the old timeout would close the new bar early: with bars at 0 s and 3 s,
    // the second would vanish at 4 s and not at 7 s.
    if (m_snackTimer) {
        Clock::instance().cancel(m_snackTimer);
        m_snackTimer = 0;
    }
    m_snackText = text;
    m_snackAction = actionKey.isEmpty() ? QString() : overlayTr(actionKey.toLatin1().constData());
    if (!sticky) {
        m_snackTimer = Clock::instance().callLater(kSnackMs, this, [this] {
            // The timer has already fired, so its id is cleared before dismissSnack() could try to
            // cancel it.
            m_snackTimer = 0;
            dismissSnack();
        });
    }
    Q_EMIT snackChanged();
}

void ScaffoldOverlaysState::snackActionTriggered() {
    // Read first, because dismissSnack() clears the action.
    const bool hadAction = !m_snackAction.isEmpty();
    dismissSnack();
    // The one snack bar with an action is the refused install permission's "Try again".
    if (hadAction) m_update->tryDeferredAgain();
}

void ScaffoldOverlaysState::dismissSnack() {
    if (m_snackTimer) {
        Clock::instance().cancel(m_snackTimer);
        m_snackTimer = 0;
    }
    // An empty text means that no bar is up, so repeated dismissals emit nothing.
    if (m_snackText.isEmpty()) return;
    m_snackText.clear();
    m_snackAction.clear();
    Q_EMIT snackChanged();
}

} // namespace tarvo::app
