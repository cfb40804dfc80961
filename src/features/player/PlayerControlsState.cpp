/*
 * Drives the player's controls from input, timers and facts read through callbacks. Showing,
 * hiding and keeping all work on one visible flag and one hide timer, and state changes reach the
 * view through the shared `changed` signal. Guide, modal and error state decide whether that timer
 * may be armed, so code that lifts such a block has to arm it again. Bottom bar buttons are worked
 * out from the screen's facts plus the names in the action table, which is why a change of actions
 * ends in a refresh.
 */
#include "features/player/PlayerControlsState.h"

#include "core/WindowBridge.h"
#include "core/i18n/DateWords.h"
#include "core/i18n/LocaleController.h"

#include "features/player/PlayerTimeText.h"

#include "core/DeviceFacts.h"
#include "state/prefs/PrefHolders.h"

#include <QDateTime>
#include <QLocale>

#include <algorithm>

namespace tarvo::features::player {

PlayerControlsState::PlayerControlsState(Facts facts, QObject* parent) : QObject(parent), m_facts(std::move(facts)) {
    refresh();
}

PlayerControlsState::~PlayerControlsState() {
    cancelHide();
    if (m_snackTimer != 0) Clock::instance().cancel(m_snackTimer);
}

// Three independent sources count as modal. A covered route counts only while the screen is shown;
// the guide screen and the modal depth count regardless.
bool PlayerControlsState::modalOpen() const {
    return m_guideScreenOpen || m_modalDepth > 0 || (shown() && m_routeCovered);
}

void PlayerControlsState::setLiveRowFocused(bool on) {
    if (on == m_liveRowFocused) return;
    m_liveRowFocused = on;
    Q_EMIT changed();
}

void PlayerControlsState::setRouteCovered(bool on) {
    if (on == m_routeCovered) return;
    m_routeCovered = on;
    Q_EMIT changed();
}

void PlayerControlsState::cancelHide() {
    if (m_hideTimer != 0) Clock::instance().cancel(m_hideTimer);
    m_hideTimer = 0;
}

// Cancelling first keeps at most one hide timer alive, so each call starts the full wait again.
// With an error or a modal up nothing is armed, and the controls stay until a later call arms it.
void PlayerControlsState::scheduleHide() {
    cancelHide();
    if (hasError() || modalOpen()) return;
    m_hideTimer = Clock::instance().callLater(kHideMs, this, [this] {
        m_hideTimer = 0;
        if (!shown()) return;
        // A paused viewer gets another full wait instead of a hide. The check repeats every 6 s,
        // so after playback resumes the controls go at the next check if nothing else happens.
        if (m_facts.viewerPaused && m_facts.viewerPaused()) {
            scheduleHide();
            return;
        }
        hideControls();
    });
}

void PlayerControlsState::showControls() {
    if (m_guideOpen) return;
    // The card holds the highlight when it is visible with focus 0 or 1. Controls already on
    // screen must then still announce a change, because the highlight moves to -1.
    const bool cardHolds = m_upNextVisible && m_upNextFocus >= 0;
    if (!m_visible || cardHolds) {
        m_visible = true;
        if (cardHolds) m_upNextFocus = -1;
        Q_EMIT changed();
    }
    scheduleHide();
    if (shown()) Q_EMIT focusPlayPause();
}

void PlayerControlsState::showControlsOnLiveRow() {
    if (m_guideOpen) return;
    keepControls();
    if (shown()) Q_EMIT focusLiveRow();
}

bool PlayerControlsState::mayFocusPlayPause() const {
    return shown() && m_visible && !m_liveRowFocused && !modalOpen();
}

void PlayerControlsState::hideControls() {
    cancelHide();
    // The highlight returns to the card as 0, whichever choice it had before: 1 becomes -1 on
    // showing and 0 on hiding. This runs even when the controls were already hidden.
    const bool controlsHold = m_upNextVisible && m_upNextFocus < 0;
    if (m_visible || controlsHold) {
        m_visible = false;
        if (controlsHold) m_upNextFocus = 0;
        Q_EMIT changed();
    }
    if (shown() && !hasError() && !modalOpen()) Q_EMIT focusSurface();
}

// Unlike showControls, this emits no focus signal and leaves the up-next highlight alone.
void PlayerControlsState::keepControls() {
    if (m_guideOpen) return;
    if (!m_visible) {
        m_visible = true;
        Q_EMIT changed();
    }
    scheduleHide();
}

void PlayerControlsState::toggleControls() {
    if (m_visible) hideControls();
    else showControls();
}

void PlayerControlsState::pointerMoved() {
    if (m_visible) scheduleHide();
    else showControls();
}

bool PlayerControlsState::surfaceToControls(bool surfaceHasFocus) const {
    return m_visible && !hasError() && surfaceHasFocus;
}

void PlayerControlsState::beginModal() {
    ++m_modalDepth;
    // A sheet holds the controls: the running hide timer must not take them away meanwhile.
    cancelHide();
    Q_EMIT changed();
}

void PlayerControlsState::endModal() {
    m_modalDepth = std::max(0, m_modalDepth - 1);
    // Safe to call while an outer modal remains: with depth 2 going to 1, scheduleHide sees
    // modalOpen and arms nothing. The last one to end starts the wait.
    if (m_visible && !m_hideTimer) scheduleHide();
    Q_EMIT changed();
}

void PlayerControlsState::setGuideOpen(bool open) {
    if (open == m_guideOpen) return;
    m_guideOpen = open;
    // The controls go without hideControls, so focusSurface is not emitted and focus is not sent
    // to the video while the guide opens.
    if (open) {
        cancelHide();
        m_visible = false;
    }
    Q_EMIT changed();
}

void PlayerControlsState::setGuideScreenOpen(bool open) {
    if (open == m_guideScreenOpen) return;
    m_guideScreenOpen = open;
    if (open) cancelHide();
    Q_EMIT changed();
}

void PlayerControlsState::setUpNext(bool visible, int focus) {
    if (visible == m_upNextVisible && focus == m_upNextFocus) return;
    m_upNextVisible = visible;
    m_upNextFocus = std::clamp(focus, -1, 1);
    Q_EMIT changed();
}

void PlayerControlsState::setAction(const QString& name, Action action) {
    // An empty function withdraws the action, so `hasAction` and the button facts see only names
    // that can be called.
    if (action) m_actions.insert(name, std::move(action));
    else m_actions.remove(name);
    Q_EMIT actionsChanged();
    refresh();
}

namespace {
QStringList idsOf(const QVariantList& buttons) {
    QStringList ids;
    for (const QVariant& b : buttons) ids << b.toMap().value(QStringLiteral("id")).toString();
    return ids;
}
} // namespace

void PlayerControlsState::refresh() {
    const BarButtons bar = bottomButtons();
    QStringList left = idsOf(bar.left);
    QStringList right = idsOf(bar.right);
    // Only the ids are compared. A new icon or label on the same buttons emits `changed` alone,
    // while `buttonsChanged` waits for an id to come, go or move.
    if (left != m_leftIds || right != m_rightIds) {
        m_leftIds = std::move(left);
        m_rightIds = std::move(right);
        Q_EMIT buttonsChanged();
    }
    Q_EMIT changed();
}

QVariantMap PlayerControlsState::buttonSpecs() const {
    const BarButtons bar = bottomButtons();
    QVariantMap specs;
    for (const auto* list : {&bar.left, &bar.right})
        for (const QVariant& b : *list) specs.insert(b.toMap().value(QStringLiteral("id")).toString(), b);
    return specs;
}

void PlayerControlsState::snack(const QString& text) {
    if (m_guideOpen) {
        Q_EMIT guideMessage(text);
        return;
    }
    keepControls();
    // Without this cancel, a message shown at 0 s would clear one shown at 3 s after only a
    // second, when its own 4 s ran out.
    if (m_snackTimer != 0) Clock::instance().cancel(m_snackTimer);
    m_snackText = text;
    m_snackTimer = Clock::instance().callLater(kSnackMs, this, [this] {
        m_snackTimer = 0;
        m_snackText.clear();
        Q_EMIT snackChanged();
    });
    Q_EMIT snackChanged();
}

bool PlayerControlsState::tvDevice() const { return DeviceTier::isTv(); }

QString PlayerControlsState::clockText() const {
    return state::formatClockTime(QDateTime::fromMSecsSinceEpoch(Clock::instance().nowMs()).time());
}

QString PlayerControlsState::dateText() const {
    return i18n::weekdayDayMonthText(QDateTime::fromMSecsSinceEpoch(Clock::instance().nowMs()).date(),
                                     i18n::NameForm::short_, i18n::NameForm::short_);
}

QString PlayerControlsState::skipClockText(int seconds) const { return skipClock(seconds); }

void PlayerControlsState::toggleFullscreen() {
    auto toggling = DesktopWindow::toggleFullscreen(QStringLiteral("double tap"));
}

BarButtons PlayerControlsState::bottomButtons() const {
    BarFacts facts = m_facts.bar ? m_facts.bar() : BarFacts{};
    for (auto it = m_actions.keyBegin(); it != m_actions.keyEnd(); ++it) facts.actions.insert(*it);
    return bottomBarButtons(facts, [](const QString& key) { return i18n::LocaleController::instance().tr(key); });
}

QStringList PlayerControlsState::actionNames() const {
    QStringList names = m_actions.keys();
    // QHash has no stable order, so the names are sorted to give the same list for the same
    // actions.
    names.sort();
    return names;
}

QVariantMap PlayerControlsState::actionSet() const {
    QVariantMap set;
    for (auto it = m_actions.keyBegin(); it != m_actions.keyEnd(); ++it) set.insert(*it, true);
    return set;
}

void PlayerControlsState::trigger(const QString& name, const QVariant& argument) {
    const auto it = m_actions.constFind(name);
    if (it == m_actions.constEnd()) return;
    // A copy: the action may replace itself.
    const Action action = it.value();
    action(argument);
}

} // namespace tarvo::features::player
