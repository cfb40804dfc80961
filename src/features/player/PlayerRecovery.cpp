/*
 * Sorts each engine error into a short hold, a timed reopen or the host's card, and separately
 * looks for pictures that stand still. onEngineError is the entry: its branches run from narrow to
 * general, and what none of them takes ends in showError. Held errors come back by timer through
 * maybeShowPendingError, while reopens wait inside m_ladder. The counts of earlier attempts
 * survive a reopen only if resetForOpen is told to keep the budget, which is what stops a dead
 * stream from reopening without end.
 */
#include "features/player/PlayerRecovery.h"

#include "core/i18n/LocaleController.h"
#include "core/utils/Log.h"

#include <utility>

using namespace Qt::StringLiterals;

namespace tarvo::features::player {

namespace {

// Failures that a fresh open may cure. Every other code falls through all the branches of
// onEngineError to the card.
bool isRecoverableOpenCode(const QString& code) {
    using namespace tarvo::player::errors;
    return code == QLatin1String(OpenFailed) || code == QLatin1String(FirstFrameTimeout) ||
           code == QLatin1String(MediaKitError);
}

} // namespace

const QString& streamFrozeCode() {
    static const QString code = u"stream_froze"_s;
    return code;
}

PlayerRecovery::PlayerRecovery(Host host, QObject* parent) : QObject(parent), m_host(std::move(host)) {}

PlayerRecovery::~PlayerRecovery() { cancelTimers(); }

void PlayerRecovery::cancel(Clock::TimerId& timer) {
    // Zero means no timer is set; clearing the field in the same step makes a second cancel do
    // nothing.
    if (timer != 0) Clock::instance().cancel(std::exchange(timer, 0));
}

void PlayerRecovery::arm(Clock::TimerId& timer, qint64 delayMs, void (PlayerRecovery::*step)()) {
    // Each field holds one timer, so arming again moves the deadline instead of leaving two
    // running.
    cancel(timer);
    timer = Clock::instance().callLater(delayMs, this, [this, step] { (this->*step)(); });
}

void PlayerRecovery::cancelTimers() {
    cancel(m_stallCheckTimer);
    cancel(m_pendingErrorTimer);
    m_ladder.cancelWait();
    m_ladder.cancelHealthy();
}

void PlayerRecovery::resetForOpen(bool keepBudget) {
    if (!keepBudget) {
        m_ladder.reset();
        m_silentReopens = 0;
        m_lastMidPlayReopenAtMs.reset();
        m_stallMayClear = false;
    }
    dropPending();
}

void PlayerRecovery::dropPending() {
    cancel(m_pendingErrorTimer);
    m_pendingError.reset();
}

void PlayerRecovery::giveUp() {
    dropPending();
    m_ladder.exhaust();
}

void PlayerRecovery::onPositionMoved() {
    // One-shot: checkForStall sets the flag, and the first movement afterwards uses it up. The
    // code is still compared, as another failure may have replaced the froze card by then.
    if (!std::exchange(m_stallMayClear, false)) return;
    const std::optional<PlayerError>& card = m_host.card();
    if (card && card->code == streamFrozeCode()) m_host.dropCard();
}

void PlayerRecovery::reopenLater(qint64 delayMs, bool keepBudget, std::optional<qint64> resumeFromMs) {
    m_ladder.reopenAfter(delayMs, [this, keepBudget, resumeFromMs] { m_host.reopen(keepBudget, resumeFromMs); });
}

void PlayerRecovery::onEngineError(const std::optional<PlayerError>& error) {
    if (!error) {
        dropPending();
        // A stalled line can let a frame or two through after it was handed over; that is no
        // recovery, and a rung of the ladder once taken always reopens the stream.
        if (!m_ladder.rungWaiting()) m_ladder.cancelWait();
        m_ladder.healthy([this] { m_host.changed(); });
        m_host.healthy();
        return;
    }
    const bool openCode = isRecoverableOpenCode(error->code);
    const bool live = m_host.live();
    const bool began = m_host.playbackBegan();
    // A live stream already on the ladder that fails again before its picture came back keeps
    // climbing it: holding the failure as a pending error would end the ladder after one step.
    const bool reconnectingLive = live && m_ladder.step() > 0 && !m_ladder.spent();
    // A dead open can report more than once (its failure, then its first-picture timeout); while
    // its reconnect is already waiting, a further report is the same failure, not a new step.
    if (openCode && reconnectingLive && !began && m_ladder.waiting()) return;
    // The first failure of an open without a picture is held, not shown. Each new report replaces
    // the held one and starts its waits afresh.
    if (openCode && !began && !m_host.card() && !reconnectingLive) {
        m_pendingError = error;
        m_pendingErrorWaits = 0;
        arm(m_pendingErrorTimer, m_policy.holdFailureMs, &PlayerRecovery::maybeShowPendingError);
        return;
    }
    if (openCode && live && !m_ladder.spent()) {
        ladderStep();
        return;
    }
    // Only reached with a card up, since without one the failure was held above. The reopen keeps
    // the budget, so the count raised here still stands when the next attempt fails.
    if (openCode && !began && m_silentReopens < m_policy.silentReopens) {
        ++m_silentReopens;
        log::line(u"PREROLL"_s, {{u"noPicture"_s, error->code}, {u"action"_s, u"one silent reopen"_s}});
        reopenLater(m_policy.silentReopenMs, true, std::nullopt);
        return;
    }
    const qint64 position = m_host.lastPositionMs();
    if (openCode && began && !live && !m_host.localSource() && position > 0 && m_host.active() &&
        m_policy.midPlayReopenSpacingMs > 0) {
        const qint64 now = Clock::instance().nowMs();
        // Were the spacing 60,000 ms, a failure at 100,000 would reopen, one at 130,000 would go
        // to the card, and one at 170,000 would reopen again.
        if (!m_lastMidPlayReopenAtMs || now - *m_lastMidPlayReopenAtMs >= m_policy.midPlayReopenSpacingMs) {
            m_lastMidPlayReopenAtMs = now;
            log::line(u"PLAYBACK"_s, {{u"failedMidPlay"_s, error->code},
                                      {u"at"_s, QString::number(position / 1000) + u"s"_s},
                                      {u"action"_s, u"one silent reopen there"_s}});
            reopenLater(m_policy.silentReopenMs, true, position);
            return;
        }
    }
    m_host.showError(*error);
}

void PlayerRecovery::ladderStep() {
    // Read before climb(), for the rung about to be taken; the log line below asks for the step
    // after it.
    const qint64 wait = m_policy.rungWaitMs(m_ladder.step()).value_or(0);
    if (!m_ladder.climb([this] { m_host.reopen(true, std::nullopt); })) return;
    // The pending failure is answered by this step; the overlay shows the wait.
    dropPending();
    log::line(u"PLAYBACK"_s,
              {{u"reconnect"_s, QString::number(m_ladder.step())}, {u"waitMs"_s, QString::number(wait)}});
    m_host.changed();
}

void PlayerRecovery::maybeShowPendingError() {
    m_pendingErrorTimer = 0;
    if (!m_host.active() || m_host.playbackBegan() || !m_pendingError) return;
    // While the engine is still waiting the hold is extended. With holdFailureAgain at 2 the
    // checks see 0, 1 and 2 waits, so the third shows the card at the latest.
    if (m_host.engineState().waiting() && m_pendingErrorWaits < m_policy.holdFailureAgain) {
        ++m_pendingErrorWaits;
        arm(m_pendingErrorTimer, m_policy.holdFailureMs, &PlayerRecovery::maybeShowPendingError);
        return;
    }
    // A copy, because showing the card may call dropPending, which would destroy the held error
    // while it is being read.
    const PlayerError error = *m_pendingError;
    m_host.showError(error);
}

void PlayerRecovery::startStallWatch() {
    arm(m_stallCheckTimer, m_policy.freezeCheckMs, &PlayerRecovery::checkForStall);
}

void PlayerRecovery::checkForStall() {
    // Armed again before the checks, so that none of the early returns ends the watch.
    startStallWatch();
    const tarvo::player::PlaybackState& state = m_host.engineState();
    const std::optional<qint64> lastProgress = m_host.lastProgressAtMs();
    if (!m_host.active() || m_host.card() || !m_host.sawFirstFrame() || !tarvo::player::isUnderWay(state.phase()) ||
        !lastProgress) {
        return;
    }
    // The last 12 seconds are not judged: a film of 5,400,000 ms is left alone from 5,388,000 on.
    // An unknown length of 0 skips this test.
    if (state.durationMs > 0 && state.positionMs >= state.durationMs - 12'000) return;
    const qint64 stalledFor = Clock::instance().nowMs() - *lastProgress;
    if (stalledFor < m_policy.frozenFailsAfterMs) return;
    // A loading engine gets its own limit. With limits of 20,000 and 60,000 ms, a standstill of
    // 30,000 fails unless the engine is waiting.
    if (state.waiting() && stalledFor < m_policy.frozenFailsWhileLoadingMs) return;
    m_host.showError({streamFrozeCode(), i18n::trKey(u"playback_stalled"_s)});
    m_stallMayClear = true;
}

} // namespace tarvo::features::player
