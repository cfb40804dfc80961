/*
 * Fills in the numbers of each recovery policy and runs the reopen ladder over them. A ladder
 * reads its waits through a pointer, so the shared policies are statics that outlast the call that
 * hands them out. It has at most two timers pending, one for a reopen and one for the reset after
 * health, and an id of 0 means none. Climbing replaces the first and calls off the second.
 */
#include "player/RecoveryPolicy.h"

#include <utility>

namespace tarvo::player {

namespace {

RecoveryPolicy playerPolicy() {
    RecoveryPolicy p;
    p.rungsMs = rungs::kPlayerMs;
    p.healthyResetMs = 60'000;
    p.openRetriesMs = rungs::kPlayerOpenRetriesMs;
    p.holdFailureMs = 5'000;
    p.holdFailureAgain = 12;
    p.silentReopens = 1;
    p.silentReopenMs = 600;
    p.midPlayReopenSpacingMs = 120'000;
    p.freezeCheckMs = 3'000;
    p.frozenFailsAfterMs = 20'000;
    p.frozenFailsWhileLoadingMs = 90'000;
    return p;
}

RecoveryPolicy previewPolicy(bool loopback) {
    RecoveryPolicy p;
    // The two arrays differ in length and therefore in type; as spans both branches of the
    // conditional have one type.
    p.rungsMs = loopback ? std::span<const qint64>(rungs::kPreviewLoopbackMs)
                         : std::span<const qint64>(rungs::kPreviewRemoteMs);
    p.firstPictureMs = 15'000;
    p.freezeCheckMs = 3'000;
    p.freezeReloadAfterMs = 7'000;
    p.freezeReloadSpacingMs = 8'000;
    p.freezeReloads = 3;
    return p;
}

} // namespace

std::optional<qint64> RecoveryPolicy::rungWaitMs(int step) const {
    if (step < 0 || step >= rungCount()) return std::nullopt;
    return rungsMs[std::size_t(step)];
}

std::optional<qint64> RecoveryPolicy::openRetryWaitMs(int attempt) const {
    // Attempts count from 1: for the player, attempt 1 waits 300 ms, attempt 3 waits 2,700 ms and
    // attempt 4 gives nothing.
    if (attempt < 1 || attempt > openRetries()) return std::nullopt;
    return openRetriesMs[std::size_t(attempt - 1)];
}

const RecoveryPolicy& RecoveryPolicy::player() {
    static const RecoveryPolicy policy = playerPolicy();
    return policy;
}

const RecoveryPolicy& RecoveryPolicy::preview(bool loopback) {
    static const RecoveryPolicy remote = previewPolicy(false);
    static const RecoveryPolicy own = previewPolicy(true);
    return loopback ? own : remote;
}

const RecoveryPolicy& RecoveryPolicy::multiView() {
    // All defaults: with no rungs, even the first climb returns false.
    static const RecoveryPolicy policy;
    return policy;
}

RecoveryLadder::RecoveryLadder(QObject* context, const RecoveryPolicy& policy)
    : m_context(context), m_policy(&policy) {}

RecoveryLadder::~RecoveryLadder() {
    // Both callbacks capture this, and the context may outlive the ladder.
    cancel(m_wait);
    cancel(m_healthy);
}

void RecoveryLadder::cancel(Clock::TimerId& timer) {
    if (timer != 0) Clock::instance().cancel(std::exchange(timer, 0));
}

void RecoveryLadder::arm(qint64 delayMs, std::function<void()> reopen, bool rung) {
    cancel(m_wait);
    m_wait = Clock::instance().callLater(delayMs, m_context, [this, reopen = std::move(reopen)] {
        // Cleared before reopen runs, since that may arm the next wait; clearing afterwards would
        // lose the new id.
        m_wait = 0;
        m_rungWait = false;
        reopen();
    });
    m_rungWait = rung;
}

bool RecoveryLadder::climb(std::function<void()> reopen) {
    const std::optional<qint64> wait = m_policy->rungWaitMs(m_step);
    if (!wait) return false;
    // The rung counts as taken once its wait is armed, and cancelWait does not give it back. A
    // remote preview waits 8 s, then 30 s, and the third climb returns false.
    ++m_step;
    cancel(m_healthy);
    arm(*wait, std::move(reopen), true);
    return true;
}

void RecoveryLadder::reopenAfter(qint64 delayMs, std::function<void()> reopen) {
    arm(delayMs, std::move(reopen), false);
}

void RecoveryLadder::cancelWait() {
    cancel(m_wait);
    m_rungWait = false;
}

void RecoveryLadder::reset() {
    m_step = 0;
    cancelWait();
    cancel(m_healthy);
}

void RecoveryLadder::exhaust() {
    cancelWait();
    m_step = m_policy->rungCount();
}

void RecoveryLadder::healthy(std::function<void()> onReset) {
    cancel(m_healthy);
    m_healthy = Clock::instance().callLater(m_policy->healthyResetMs, m_context, [this, onReset = std::move(onReset)] {
        m_healthy = 0;
        // Only the count starts again: a rung that waits still reopens.
        m_step = 0;
        onReset();
    });
}

void RecoveryLadder::cancelHealthy() { cancel(m_healthy); }

} // namespace tarvo::player
