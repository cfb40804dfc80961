#pragma once

// How a player gets a failing source back: the waits of its reopen ladder and when it gives up,
// how long an early failure is held back, its silent and mid-play reopens, and its watch over a
// frozen picture. One set of rules for every player; the full-screen player, the live preview and
// a Multi-View pane each take their own parameters. `RecoveryLadder` climbs a policy's ladder on
// the Clock.

#include "core/utils/Clock.h"

#include <QObject>
#include <QPointer>

#include <array>
#include <functional>
#include <optional>
#include <span>

namespace tarvo::player {

namespace rungs {
// A live stream that keeps failing is reopened after 8, 20 and 40 s, then every minute, seven
// times in all; an open call that failed is tried again after 300, 1,200 and 2,700 ms.
inline constexpr std::array<qint64, 7> kPlayerMs{8'000, 20'000, 40'000, 60'000, 60'000, 60'000, 60'000};
inline constexpr std::array<qint64, 3> kPlayerOpenRetriesMs{300, 1'200, 2'700};
// A preview without a picture: this machine's own streams come back quickly, remote ones are
// asked again twice, sparingly, since each try takes the provider line.
inline constexpr std::array<qint64, 4> kPreviewLoopbackMs{2'000, 4'000, 8'000, 15'000};
inline constexpr std::array<qint64, 2> kPreviewRemoteMs{8'000, 30'000};
} // namespace rungs

struct RecoveryPolicy {
    // A still live picture shows as waiting within this long: the period of the engine's stall watch.
    static constexpr qint64 kStallShownMs = 2'000;

    // Waits before each reopen of the ladder; a failure after the last rung gives up.
    std::span<const qint64> rungsMs;
    // Playback healthy for this long starts the ladder again from its first rung (0: the first
    // picture does).
    qint64 healthyResetMs{0};
    // Waits before each new try of an open call that failed; after the last one the open has failed.
    std::span<const qint64> openRetriesMs;
    // A failure before the first picture is held back this long, and again (up to this many times)
    // while libmpv still waits for data, since a slow start may still come good.
    qint64 holdFailureMs{0};
    int holdFailureAgain{0};
    // Reopens of an open that never showed its picture, made without telling the viewer, and the
    // wait before one.
    int silentReopens{0};
    qint64 silentReopenMs{0};
    // An item that fails mid-play is reopened at its position at most once per this long (0: never).
    qint64 midPlayReopenSpacingMs{0};
    // The first picture is waited for this long before the open counts as failed (0: the engine's limit).
    qint64 firstPictureMs{0};
    // The frozen-picture watch: its period (0: none), then either the failure it shows after the
    // picture stood still this long (longer while libmpv waits for data) or the hard reloads it
    // makes after a stall of `freezeReloadAfterMs`, at most `freezeReloads`, at least
    // `freezeReloadSpacingMs` apart (after the last the viewer is offered a retry).
    qint64 freezeCheckMs{0};
    qint64 frozenFailsAfterMs{0};
    qint64 frozenFailsWhileLoadingMs{0};
    qint64 freezeReloadAfterMs{0};
    qint64 freezeReloadSpacingMs{0};
    int freezeReloads{0};
    qint64 stallShownMs{kStallShownMs};

    [[nodiscard]] int rungCount() const { return int(rungsMs.size()); }
    // The wait before rung `step` (from 0); none once the ladder is spent.
    [[nodiscard]] std::optional<qint64> rungWaitMs(int step) const;
    // The wait before retry `attempt` (from 1) of a failed open call; none once they are spent.
    [[nodiscard]] std::optional<qint64> openRetryWaitMs(int attempt) const;
    [[nodiscard]] int openRetries() const { return int(openRetriesMs.size()); }

    // The full-screen player: the ladder climbs for live streams, films reopen silently and mid-play.
    static const RecoveryPolicy& player();
    // The live tab's preview, of a remote stream or of one this machine serves (loopback).
    static const RecoveryPolicy& preview(bool loopback);
    // A Multi-View pane: no rung of its own; the viewer retries from the pane's card.
    static const RecoveryPolicy& multiView();
};

// One climb of a policy's ladder: the rungs taken, the pending reopen on the Clock and the
// reset after health. Everything it runs runs on `context`'s thread and never after it is gone.
class RecoveryLadder {
public:
    RecoveryLadder(QObject* context, const RecoveryPolicy& policy);
    ~RecoveryLadder();
    RecoveryLadder(const RecoveryLadder&) = delete;
    RecoveryLadder& operator=(const RecoveryLadder&) = delete;

    // Another parameter set (the preview of another address); the climb so far stays.
    void setPolicy(const RecoveryPolicy& policy) { m_policy = &policy; }
    [[nodiscard]] const RecoveryPolicy& policy() const { return *m_policy; }
    // Rungs taken.
    [[nodiscard]] int step() const { return m_step; }
    [[nodiscard]] bool spent() const { return m_step >= m_policy->rungCount(); }
    // A reopen waits (a rung's or another).
    [[nodiscard]] bool waiting() const { return m_wait != 0; }
    // The reopen that waits is a rung's.
    [[nodiscard]] bool rungWaiting() const { return m_wait != 0 && m_rungWait; }

    // Takes the next rung: `reopen` runs after its wait (replacing a reopen that waits), and a
    // pending reset after health is called off. False when the ladder is spent: nothing runs.
    bool climb(std::function<void()> reopen);
    // A reopen outside the ladder (silent, mid-play) after `delayMs`, replacing one that waits.
    void reopenAfter(qint64 delayMs, std::function<void()> reopen);
    void cancelWait();
    // Back to the first rung; the waits are called off.
    void reset();
    // No rung left: the next failure gives up.
    void exhaust();
    // Playback is healthy again: once it has stayed so for the policy's time the ladder starts
    // from its first rung and `onReset` runs. A climb or a reset before that calls it off.
    void healthy(std::function<void()> onReset);
    void cancelHealthy();

private:
    void arm(qint64 delayMs, std::function<void()> reopen, bool rung);
    static void cancel(Clock::TimerId& timer);

    QPointer<QObject> m_context;
    const RecoveryPolicy* m_policy;
    int m_step{0};
    Clock::TimerId m_wait{0};
    bool m_rungWait{false};
    Clock::TimerId m_healthy{0};
};

} // namespace tarvo::player
